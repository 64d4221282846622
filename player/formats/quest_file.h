// Whole quest files in their coded forms, as the loader reads them and the tools write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "player/formats/huffman.h"

namespace tavrin::formats {

enum class QuestFileKind { kPlain, kEnciphered, kCompressed };

// The text from the last "." of the file's own name on (".qs3"); empty when the name has no
// ".". A "." in a folder name is no extension.
std::string_view QuestFileExtension(std::string_view path);

// By QuestFileExtension, ignoring case: ".qs1" and ".qs3" are coded.
QuestFileKind QuestFileKindOf(std::string_view path);

struct QuestDecodeResult {
    std::string text;                   // the quest text, when there is no error
    std::optional<HuffmanError> error;  // why a compressed file could not be read
    bool ok() const { return !error.has_value(); }
};

// The quest text the loader continues with, from the file's bytes and its path.
QuestDecodeResult DecodeQuestFile(std::string_view bytes, std::string_view path);

// The bytes of a ".qs3" / ".qs1" file made from a quest's bytes (the line break after the
// block or text is part of the format as written).
std::string CompressedQuestFile(std::string_view quest_bytes);
std::string EncipheredQuestFile(std::string_view quest_bytes);

// Where a coded file goes: the source path up to and including its last ".", then the
// extension ("qs3" or "qs1"). When the file's own name has no ".", "." and the extension are
// appended to it instead, so the result never lands beside a folder or in the working one.
std::string CodedQuestPath(std::string_view source_path, std::string_view extension);

// Writes a whole file durably (WriteFileDurably), so a failure leaves any old file as it was.
// On failure returns false and sets `why`.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& why);

}  // namespace tavrin::formats
