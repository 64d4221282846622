/*
 * Splits the bytes of an uninstall information file into records and checks them in two steps.
 * RecordWalker looks at the headers alone and moves on by their length; ReadPayload then checks
 * the texts of one record, so a bad text need not end the walk. The texts are views, so the buffer
 * must outlive them.
 */
#include "uninstall/core/info_file.h"

namespace uninstall {

namespace {

std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    // Lowest byte first: 11 0 0 0 reads as 11. The caller makes sure that four bytes are there.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// A zero-ended text starting at `at` inside `record`; nothing when the zero byte is missing.
std::optional<std::string_view> TextAt(std::string_view record, std::size_t at, std::size_t* end) {
    if (at >= record.size()) return std::nullopt;
    const std::size_t zero = record.find('\0', at);
    if (zero == std::string_view::npos) return std::nullopt;
    if (end) *end = zero + 1;
    return record.substr(at, zero - at);
}

}  // namespace

std::optional<RecordHeader> RecordWalker::Next() {
    // An error is final: later calls return nothing and keep its offset.
    if (!error_.empty() || pos_ >= buffer_.size()) return std::nullopt;
    const std::size_t left = buffer_.size() - pos_;
    if (left < kHeaderSize) {
        error_ = "record header runs past the end of the file";
    } else {
        const std::uint32_t length = ReadU32(buffer_, pos_ + 4);
        // A length below the header size is refused because 0 would leave the walk at the same
        // record forever.
        if (length < kHeaderSize) {
            error_ = "record length " + std::to_string(length) + " is below 8";
        } else if (length > left) {
            error_ = "record runs past the end of the file";
        } else {
            RecordHeader header{static_cast<std::uint8_t>(buffer_[pos_]), pos_, length};
            pos_ += length;
            return header;
        }
    }
    error_offset_ = pos_;
    return std::nullopt;
}

std::string ReadPayload(std::string_view buffer, const RecordHeader& record, Payload& out) {
    const std::string_view bytes = buffer.substr(record.offset, record.length);
    std::size_t at = kHeaderSize;
    if (record.type == kRegistryKey) {
        // The root needs 4 bytes after the header, so a key record has at least 12.
        if (bytes.size() < kHeaderSize + 4) return "registry root runs past the end of its record";
        out.root = ReadU32(bytes, kHeaderSize);
        at += 4;
    }
    std::size_t end = 0;
    const auto text = TextAt(bytes, at, &end);
    if (!text) return "text without its zero byte inside the record";
    out.text = *text;
    // kMaxPath includes the zero byte, which leaves 4095 characters for a path.
    const std::size_t limit = record.type == kAppName ? kMaxAppName : kMaxPath - 1;
    if (text->size() > limit) return "text longer than " + std::to_string(limit) + " characters";
    if (record.type == kMenuIcon) {
        // The shortcut's name starts right behind the zero byte of the folder.
        const auto second = TextAt(bytes, end, nullptr);
        if (!second) return "text without its zero byte inside the record";
        if (second->size() > kMaxPath - 1) {
            return "text longer than " + std::to_string(kMaxPath - 1) + " characters";
        }
        out.second = *second;
    }
    return {};
}

std::optional<std::string_view> FirstRecordAppName(std::string_view buffer) {
    RecordWalker walker(buffer);
    const auto first = walker.Next();
    // A name in a later record does not count, even if it is sound.
    if (!first || first->type != kAppName) return std::nullopt;
    Payload payload;
    if (!ReadPayload(buffer, *first, payload).empty()) return std::nullopt;
    return payload.text;
}

}  // namespace uninstall
