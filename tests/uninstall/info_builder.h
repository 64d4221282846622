/*
 * Puts together uninstall information files in memory. The named methods lay out a payload as
 * ReadPayload expects it, Record puts the header in front, and Add appends the result and returns
 * the builder, so calls can be chained until bytes() or Write takes the file. Nothing is checked,
 * which lets tests add damaged records as well.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "uninstall/core/info_file.h"

namespace uninstall::testing {

// Builds uninstall information files byte by byte.
class InfoBuilder {
  public:
    static std::string Record(std::uint8_t type, std::string_view payload) {
        std::string bytes(8, '\0');
        bytes[0] = static_cast<char>(type);
        bytes += payload;
        // The length counts the header too: the path "/x" with its zero byte gives 8 + 3 = 11.
        PutU32(bytes, 4, static_cast<std::uint32_t>(bytes.size()));
        return bytes;
    }
    static std::string Z(std::string_view text) { return std::string(text) + '\0'; }
    static void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
        // Lowest byte first, matching ReadU32; the bytes must already exist.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    }

    InfoBuilder& Name(std::string_view name) { return Add(Record(kAppName, Z(name))); }
    InfoBuilder& File(std::string_view path) { return Add(Record(kFile, Z(path))); }
    InfoBuilder& Directory(std::string_view path) { return Add(Record(kDirectory, Z(path))); }
    InfoBuilder& MenuFolder(std::string_view name) { return Add(Record(kMenuFolder, Z(name))); }
    InfoBuilder& MenuIcon(std::string_view folder, std::string_view shortcut) {
        return Add(Record(kMenuIcon, Z(folder) + Z(shortcut)));
    }
    InfoBuilder& Key(std::uint32_t root, std::string_view subkey) {
        std::string payload(4, '\0');
        PutU32(payload, 0, root);
        return Add(Record(kRegistryKey, payload + Z(subkey)));
    }
    InfoBuilder& Add(std::string_view raw) {
        bytes_ += raw;
        return *this;
    }

    const std::string& bytes() const { return bytes_; }
    void Write(const std::string& path) const { std::ofstream(path, std::ios::binary) << bytes_; }

  private:
    std::string bytes_;
};

}  // namespace uninstall::testing
