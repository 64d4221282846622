/*
 * Runs one quest command on one file and turns the outcome into an exit code. RunQuestTool checks
 * the arguments, then ToolRun reads the file whole and hands the bytes to an encoder, the decoder
 * or the analyser. Coded bytes go to a new file, decoded text and reports to the output stream.
 * Failures after the argument check go through Fail, which writes to the error stream and gives 1.
 */
#include "player/formats/tools.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "player/formats/analyser.h"
#include "player/formats/cp1251.h"
#include "player/formats/quest_file.h"

namespace tavrin::formats {
namespace {

constexpr const char* kUsage = "usage: tavrin-cli compress|encipher|decode|analyse FILE";
constexpr const char* kOpenFailed = "Возникла ошибка при открытии файла";

// Needs errno cleared before the operation it reports on; when it is still zero, a general text
// takes the place of the system's reason.
std::string SystemReason() {
    return errno != 0 ? std::strerror(errno) : "read error";
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& why) {
    std::error_code ec;
    // A folder can open as a stream on some systems, so it is turned away first; with ec the check
    // does not throw on a file system error.
    if (std::filesystem::is_directory(path, ec)) {
        why = "это папка";
        return std::nullopt;
    }
    // Left uncleared, errno could carry the reason of some earlier failure into the message.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = SystemReason();
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = SystemReason();
        return std::nullopt;
    }
    return bytes;
}

class ToolRun {
  public:
    ToolRun(std::string command, std::ostream& out, std::ostream& err)
        : command_(std::move(command)), out_(out), err_(err) {}

    int Fail(const std::string& what) {
        err_ << "tavrin-cli " << command_ << ": " << what << "\n";
        return 1;
    }

    int Run(const std::string& path) {
        if (path.empty()) return Fail(std::string(kOpenFailed) + ": не указан файл");
        std::string why;
        const auto bytes = ReadWholeFile(path, why);
        if (!bytes) return Fail(std::string(kOpenFailed) + " " + path + ": " + why);
        if (command_ == "compress")
            return Write(path, "qs3", CompressedQuestFile(*bytes), "Сжатие успешно произведено");
        if (command_ == "encipher")
            return Write(path, "qs1", EncipheredQuestFile(*bytes),
                         "Шифрование успешно произведено");
        if (command_ == "decode") return Decode(path, *bytes);
        // RunQuestTool lets four commands through, so what is left here is "analyse"; a new
        // command needs its own branch above.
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

    int Decode(const std::string& path, const std::string& bytes) {
        const QuestDecodeResult result = DecodeQuestFile(bytes, path);
        if (!result.ok()) return Fail(path + ": " + result.error->description);
        out_.write(result.text.data(), static_cast<std::streamsize>(result.text.size()));
        // Tested after the write, so a stream that refused the text ends in exit code 1 and not in
        // a silent success.
        return out_ ? 0 : Fail("не удалось вывести текст квеста");
    }

    int Analyse(const std::string& path, const std::string& bytes) {
        // The report names the quest as the player would, in its own code page.
        const QuestAnalysis analysis = AnalyseQuest(bytes, Utf8ToCp1251(path));
        if (analysis.empty_file) {
            std::string message = Cp1251ToUtf8(analysis.text);
            for (auto at = message.find("\r\n"); at != std::string::npos;
                 at = message.find("\r\n", at)) {
                // The search resumes at the blank just put in; "a\r\nb" becomes "a b", which keeps
                // Fail's output to one line.
                message.replace(at, 2, " ");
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
    // args[0] is read only after the empty test, so the order of these two operands must stay.
    const bool known = !args.empty() && std::find(std::begin(kCommands), std::end(kCommands),
                                                  args[0]) != std::end(kCommands);
    if (!known || args.size() != 2) {
        err << kUsage << "\n";
        return 1;
    }
    return ToolRun(args[0], out, err).Run(args[1]);
}

}  // namespace tavrin::formats
