/*
 * Converts whole quest files between plain bytes and two coded forms, with the form chosen from
 * the path's extension and never from the bytes. Decoding runs from the path to a kind and from
 * there to one decoder, while the encoders and CodedQuestPath give a tool the bytes and the place
 * for a coded file. Nothing is kept between calls.
 */
#include "player/formats/quest_file.h"

#include "player/formats/cipher.h"
#include "player/values/files.h"
#include "player/values/text.h"

namespace tavrin::formats {

namespace {

// Where the file's own name starts.
std::size_t NameStart(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

std::string_view QuestFileExtension(std::string_view path) {
    const auto dot = path.rfind('.');
    // For "a.b/quest" the dot is at 1 and the name starts at 4, so the dot belongs to the folder
    // and the result is empty.
    if (dot == std::string_view::npos || dot < NameStart(path)) return {};
    return path.substr(dot);
}

QuestFileKind QuestFileKindOf(std::string_view path) {
    const auto ext = QuestFileExtension(path);
    // The tests below look at the beginning only, so without this length ".qs1x" would count as
    // coded.
    if (ext.size() != 4) return QuestFileKind::kPlain;
    if (StartsWithNoCase(ext, ".qs1")) return QuestFileKind::kEnciphered;
    if (StartsWithNoCase(ext, ".qs3")) return QuestFileKind::kCompressed;
    return QuestFileKind::kPlain;
}

QuestDecodeResult DecodeQuestFile(std::string_view bytes, std::string_view path) {
    QuestDecodeResult result;
    switch (QuestFileKindOf(path)) {
        case QuestFileKind::kEnciphered:
            result.text = ShifrText(bytes);
            break;
        case QuestFileKind::kCompressed:
            try {
                result.text = clsHuffman{}.DecodeString(bytes);
            } catch (const HuffmanError& e) {
                // The text stays empty here, and ok() turns false because the error is now set.
                result.error = e;
            }
            break;
        case QuestFileKind::kPlain:
            result.text = std::string(bytes);
            break;
    }
    return result;
}

std::string CompressedQuestFile(std::string_view quest_bytes) {
    return clsHuffman{}.EncodeString(quest_bytes) + "\r\n";
}

std::string EncipheredQuestFile(std::string_view quest_bytes) {
    return ShifrText(quest_bytes) + "\r\n";
}

std::string CodedQuestPath(std::string_view source_path, std::string_view extension) {
    const auto dot = source_path.rfind('.');
    std::string path;
    if (dot == std::string_view::npos || dot < NameStart(source_path)) {
        path.assign(source_path);
        path += '.';
    } else {
        // The dot is kept: "dir/a.b.txt" with "qs3" becomes "dir/a.b.qs3".
        path.assign(source_path.substr(0, dot + 1));
    }
    path += extension;
    return path;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& why) {
    const std::error_code ec = WriteFileDurably(path, bytes);
    if (ec) why = ec.message();
    return !ec;
}

}  // namespace tavrin::formats
