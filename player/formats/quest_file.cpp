#include "player/formats/quest_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "player/formats/cipher.h"
#include "player/formats/cp1251.h"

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
    if (dot == std::string_view::npos || dot < NameStart(path)) return {};
    return path.substr(dot);
}

QuestFileKind QuestFileKindOf(std::string_view path) {
    const auto ext = QuestFileExtension(path);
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
    if (dot == std::string_view::npos) return std::string(extension);
    std::string path;
    if (dot < NameStart(source_path)) {
        path.assign(source_path);
        path += '.';
    } else {
        path.assign(source_path.substr(0, dot + 1));
    }
    path += extension;
    return path;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& why) {
    const auto fail = [&why](const char* step) {
        why = std::string(step) + ": " + std::strerror(errno);
        return false;
    };
    const std::size_t start = NameStart(path);
    if (start == path.size()) {
        errno = EISDIR;
        return fail("open");
    }
    std::string temp = path.substr(0, start) + "." + path.substr(start) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return fail("open");
    // A new file gets the usual permissions; a replaced one keeps its own.
    struct stat old {};
    mode_t mode = 0;
    if (stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    const char* step = fchmod(fd, mode) == 0 ? nullptr : "chmod";
    for (std::size_t done = 0; !step && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) step = "write";
        else done += static_cast<std::size_t>(n);
    }
    if (!step && fsync(fd) != 0) step = "write";
    if (close(fd) != 0 && !step) step = "write";
    if (!step && std::rename(temp.c_str(), path.c_str()) != 0) step = "rename";
    if (step) {
        const int error = errno;
        unlink(temp.c_str());
        errno = error;
        return fail(step);
    }
    return true;
}

}  // namespace tavrin::formats
