// The engine object: construction, hooks, and helpers shared by its statements.
#include "player/engine/engine.h"

#include <unistd.h>

#include <cstdlib>

#include "player/engine/engine_internal.h"
#include "player/formats/network_include.h"
#include "player/formats/quest_file.h"
#include "player/values/files.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace fs = std::filesystem;

bool IsZero(const QuestValue& v) {
    if (v.IsNumber()) return v.number() == 0;
    return IsNumberText(v.text()) && NumberOfText(v.text()) == 0;
}

bool IsTrue(std::string_view a) {
    return EqualsNoCase(TrimBlanks(a), "true");
}

namespace {

// The network include's questions and progress go through the player's view.
class ViewIncludeUi : public formats::IncludeFetchUi {
  public:
    explicit ViewIncludeUi(PlayerView& view) : view_(view) {}
    bool AskYesNo(const std::string& text, const std::string& title) override {
        return view_.ShowMessage(text, msgbox::kYesNo + msgbox::kQuestion, title) ==
               msgbox::kPressedYes;
    }
    void ShowError(const std::string& text, const std::string& title) override {
        view_.ShowMessage(text, msgbox::kCritical, title);
    }
    std::string Caption() override { return view_.Caption(); }
    void SetCaption(const std::string& text) override { view_.SetCaption(text); }
    void ProcessEvents() override { view_.ProcessEvents(); }
    bool KeepWaiting() override { return view_.KeepWaitingForNetwork(); }

  private:
    PlayerView& view_;
};

}  // namespace

Engine::Engine(PlayerView& view) : view_(view), values_(this) {
    values_.set_quest_path(std::string());
    decoder_.decode = [](std::string_view ext, std::string& text, std::string& error) {
        formats::QuestDecodeResult r = formats::DecodeQuestFile(text, ext);
        if (!r.ok()) {
            error = r.error->description;
            return false;
        }
        text = std::move(r.text);
        return true;
    };
    connection_check_ = formats::AnyNetworkInterfaceUp;
    include_source_.fetch = [this](const std::string& address) {
        ViewIncludeUi ui(view_);
        const std::unique_ptr<formats::IncludeHttp> http = formats::MakeCurlIncludeHttp();
        return formats::FetchNetworkInclude(address, ui, *http, connection_check_);
    };
}

Engine::~Engine() {
    if (owns_html_folder_) {
        std::error_code ec;
        fs::remove_all(html_folder_, ec);
    }
}

CallFrame& Engine::Frame(int level) {
    const std::size_t n = static_cast<std::size_t>(level) + 1;
    if (state_.frames.size() < n) state_.frames.resize(n);
    return state_.frames[static_cast<std::size_t>(level)];
}

std::int32_t Engine::Colour(std::string_view variable) const {
    return ColourOf(values_.GetVar(variable));
}

fs::path Engine::QuestFile(std::string_view name) const {
    return ResolveQuestPath(script_.folder, name);
}

}  // namespace tavrin
