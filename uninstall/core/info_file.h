#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace uninstall {

// Record types of the uninstall information file.
enum RecordType : std::uint8_t {
    kRegistryKey = 1,
    kDirectory = 2,
    kFile = 3,
    kMenuFolder = 4,
    kMenuIcon = 5,
    kAppName = 6,
};

inline constexpr std::size_t kHeaderSize = 8;
// Longest path we build, zero byte included (the system's PATH_MAX).
inline constexpr std::size_t kMaxPath = 4096;
// Longest application name; the heading built from it must stay short.
inline constexpr std::size_t kMaxAppName = 184;

// Where one record lies in the buffer.
struct RecordHeader {
    std::uint8_t type = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Walks the records of a buffer in file order. Never reads past the buffer and never
// stands still: a damaged header ends the walk and error() tells why.
class RecordWalker {
  public:
    explicit RecordWalker(std::string_view buffer) : buffer_(buffer) {}

    // The next record, or nothing at the end of the buffer or at a damaged header.
    std::optional<RecordHeader> Next();

    // Empty after a clean end.
    const std::string& error() const { return error_; }
    // Offset of the damaged record.
    std::size_t error_offset() const { return error_offset_; }

  private:
    std::string_view buffer_;
    std::size_t pos_ = 0;
    std::string error_;
    std::size_t error_offset_ = 0;
};

// The payload of one record, as views into the buffer.
struct Payload {
    std::uint32_t root = 0;   // registry key: predefined root
    std::string_view text;    // path, folder, subkey or name
    std::string_view second;  // Start-menu icon: the shortcut's file name
};

// Reads the payload of a record of the given type. Returns an empty string when it is
// sound, otherwise why it is damaged (a text without its zero byte inside the record,
// a text beyond the limits).
std::string ReadPayload(std::string_view buffer, const RecordHeader& record, Payload& out);

// The application name when the very first record names it (and is sound).
std::optional<std::string_view> FirstRecordAppName(std::string_view buffer);

}  // namespace uninstall
