/*
 * Turns the program's arguments into a path and a quiet flag, and runs the removal without a
 * window. RunQuiet hands RunRemoval a view that ignores the progress of the stages, keeps the
 * final text and prints it after the log.
 */
#include "uninstall/core/command_line.h"

#include <string_view>

#include "uninstall/core/messages.h"
#include "uninstall/core/removal.h"

namespace uninstall {

namespace {

// Terminal lines end with LF alone.
std::string WithoutCarriageReturns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r') out += c;
    }
    return out;
}

class PrintingView : public RemovalView {
  public:
    PrintingView(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    void SetHeading(const std::string&) override {}
    void SetFinalText(const std::string& text) override { final_text_ = text; }
    void StageStarted(std::size_t) override {}
    void StageDone(std::size_t) override {}
    void Finished(const std::string& log) override {
        // The final text has to be set before this call, or just an empty line follows the log.
        out_ << WithoutCarriageReturns(log) << final_text_ << '\n';
    }
    void Failed(const std::string& message) override { err_ << message << '\n'; }

  private:
    std::ostream& out_;
    std::ostream& err_;
    std::string final_text_;
};

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    int first = 1;
    // Counts as the option only in first place: "--quiet /a b" gives the path "/a b", while "/a
    // --quiet" is taken whole as a path.
    if (argc > 1 && std::string_view(argv[1]) == kQuietOption) {
        line.quiet = true;
        first = 2;
    }
    for (int i = first; i < argc; ++i) {
        if (i > first) line.path += ' ';
        line.path += argv[i];
    }
    return line;
}

int RunQuiet(const std::string& path, Platform& platform, std::ostream& out, std::ostream& err) {
    if (path.empty()) {
        err << text::kNoArgument << '\n';
        return 1;
    }
    PrintingView view(out, err);
    return RunRemoval(path, platform, view) ? 0 : 1;
}

}  // namespace uninstall
