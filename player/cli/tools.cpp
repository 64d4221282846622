/*
 * Runs one command on one quest file and returns the exit code, 0 or 1. RunQuestTool checks the
 * arguments, then a ToolRun made for that single call reads the file and branches on the command.
 * Compressing and enciphering write a new file and report its path; decoding and analysing print
 * their result to the output stream. Failures during a run go through Fail, which puts the message
 * on the error stream.
 */
#include "player/cli/tools.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "player/tools/analyser.h"
#include "player/values/cp1251.h"
#include "player/values/text.h"
#include "player/formats/quest_file.h"
#include "player/values/files.h"

namespace tavrin::cli {

using namespace formats;
namespace {

constexpr const char* kUsage = "usage: tavrin-cli compress|encipher|decode|analyse FILE";
constexpr const char* kOpenFailed = "Возникла ошибка при открытии файла";

std::string SystemReason() {
    // With errno at 0 strerror would describe a success, so a general text stands in.
    return errno != 0 ? std::strerror(errno) : "read error";
}

std::optional<std::string> ReadQuestFile(const std::string& path, std::string& why) {
    // Successful calls need not reset errno, so a stale value could otherwise be reported as the
    // reason.
    errno = 0;
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) why = errno == EISDIR ? "это папка" : SystemReason();
    return bytes;
}

class ToolRun {
  public:
    ToolRun(std::string command, std::ostream& out, std::ostream& err)
        : command_(std::move(command)), out_(out), err_(err) {}

    // Returns the exit code 1, so that callers can report and leave in one statement.
    int Fail(const std::string& what) {
        err_ << "tavrin-cli " << command_ << ": " << what << "\n";
        return 1;
    }

    int Run(const std::string& path) {
        if (path.empty()) return Fail(std::string(kOpenFailed) + ": не указан файл");
        // When mapping fails, control falls through to the ordinary read below, which also
        // supplies the reason if the file can't be read.
        if (command_ == "decode" && QuestFileKindOf(path) == QuestFileKind::kCompressed) {
            // Mapped, the block is neither copied nor cleared first.
            const MappedFile mapped(path);
            if (mapped.mapped()) return Decode(path, mapped.bytes());
        }
        std::string why;
        const auto bytes = ReadQuestFile(path, why);
        if (!bytes) return Fail(std::string(kOpenFailed) + " " + path + ": " + why);
        if (command_ == "compress")
            return Write(path, "qs3", CompressedQuestFile(*bytes), "Сжатие успешно произведено");
        if (command_ == "encipher")
            return Write(path, "qs1", EncipheredQuestFile(*bytes),
                         "Шифрование успешно произведено");
        if (command_ == "decode") return Decode(path, *bytes);
        // Whatever is not matched above is analysed, which relies on RunQuestTool letting only the
        // four known commands in. A new command needs its own branch before this line.
        return Analyse(path, *bytes);
    }

  private:
    int Write(const std::string& source, const char* extension, const std::string& bytes,
              const char* success) {
        const std::string target = CodedQuestPath(source, extension);
        std::string why;
        if (!WriteFileReplacing(target, bytes, why)) {
            return Fail(std::string(kOpenFailed) + " " + target + ": " + why);
        }
        out_ << success << ": " << target << "\n";
        return 0;
    }

    int Decode(const std::string& path, std::string_view bytes) {
        if (QuestFileKindOf(path) == QuestFileKind::kCompressed) {
            // Decoded once into memory and checked whole, so a bad block prints nothing.
            huffman_detail::DecodedBuffer decoded;
            try {
                decoded = huffman_detail::DecodeToBuffer(bytes);
            } catch (const HuffmanError& e) {
                return Fail(path + ": " + e.description);
            }
            return Put(decoded.pieces);
        }
        const QuestDecodeResult result = DecodeQuestFile(bytes, path);
        if (!result.ok()) return Fail(path + ": " + result.error->description);
        return Put({result.text});
    }

    // The pieces as they lie, without joining them first.
    int Put(const huffman_detail::Pieces& text) {
        for (std::string_view piece : text) {
            out_.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        // Flushing before the test brings out errors that buffered output would still hide.
        out_.flush();
        return out_ ? 0 : Fail("не удалось вывести текст квеста");
    }

    int Analyse(const std::string& path, const std::string& bytes) {
        // The report names the quest as the player would, in its own code page.
        const tools::QuestAnalysis analysis = tools::AnalyseQuest(bytes, Utf8ToCp1251(path));
        // For an empty quest the analysis text becomes a failure message with exit code 1 instead
        // of a report.
        if (analysis.empty_file) {
            const std::string text = Cp1251ToUtf8(analysis.text);
            std::string message;
            for (std::size_t i = 0; i < text.size(); ++i) {
                // Each CR LF pair becomes one space to keep the message on one line: in "a\r\nb"
                // the pair matches at i = 1, the extra step skips the LF, and the result is "a b".
                // A CR or LF standing alone is copied as it is. At the last character compare just
                // sees a shorter piece.
                const bool line_break = text.compare(i, 2, "\r\n") == 0;
                message += line_break ? ' ' : text[i];
                if (line_break) ++i;
            }
            return Fail(message);
        }
        out_ << Cp1251ToUtf8(analysis.text) << "\r\n";
        return 0;
    }

    std::string command_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace

int RunQuestTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static constexpr std::string_view kCommands[] = {"compress", "encipher", "decode", "analyse"};
    // The empty test comes first because args[0] does not exist without it.
    const bool known = !args.empty() && std::find(std::begin(kCommands), std::end(kCommands),
                                                  args[0]) != std::end(kCommands);
    // Exactly a command and a file are accepted: "decode" alone prints the usage, while "decode"
    // with an empty path gets through and is refused in Run.
    if (!known || args.size() != 2) {
        err << kUsage << "\n";
        return 1;
    }
    return ToolRun(args[0], out, err).Run(args[1]);
}

}  // namespace tavrin::cli
