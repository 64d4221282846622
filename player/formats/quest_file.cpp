#include "player/formats/quest_file.h"

#include "player/formats/cipher.h"
#include "player/formats/cp1251.h"

namespace tavrin::formats {

QuestFileKind QuestFileKindOf(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return QuestFileKind::kPlain;
    const auto ext = path.substr(dot);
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
    std::string path(dot == std::string_view::npos ? std::string_view{}
                                                   : source_path.substr(0, dot + 1));
    path += extension;
    return path;
}

}  // namespace tavrin::formats
