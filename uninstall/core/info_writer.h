#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uninstall/core/info_file.h"

namespace uninstall {

// One record to write; `second` only for Start-menu icons, `root` only for registry keys.
struct InfoRecord {
    RecordType type;
    std::string text;
    std::string second;
    std::uint32_t root = 0;
};

// The bytes of an information file holding the records in this order.
std::string EncodeInfoFile(const std::vector<InfoRecord>& records);

}  // namespace uninstall
