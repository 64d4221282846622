/*
 * Turns a list of records into the bytes of an information file, writing for each one a type byte,
 * three zero bytes, a little-endian length and then its payload.
 */
#include "uninstall/core/info_writer.h"

namespace uninstall {

namespace {

void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
}

}  // namespace

std::string EncodeInfoFile(const std::vector<InfoRecord>& records) {
    std::string out;
    for (const InfoRecord& record : records) {
        std::string payload;
        if (record.type == kRegistryKey) PutU32(payload, record.root);
        payload += record.text;
        payload += '\0';
        if (record.type == kMenuIcon) {
            payload += record.second;
            payload += '\0';
        }
        out += static_cast<char>(record.type);
        out.append(3, '\0');
        // The length counts the header too, so the payload has to be complete first.
        PutU32(out, static_cast<std::uint32_t>(kHeaderSize + payload.size()));
        out += payload;
    }
    return out;
}

}  // namespace uninstall
