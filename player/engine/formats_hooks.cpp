// The file formats layer as the engine's hooks: coded quest files and network includes.
#include "player/engine/engine.h"
#include "player/formats/network_include.h"
#include "player/formats/quest_file.h"

namespace tavrin {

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

EngineHooks FormatsHooks(PlayerView& view) {
    EngineHooks hooks;
    hooks.decoder.decode = [](const std::filesystem::path& file, std::string& text,
                              std::string& error) {
        const std::string path = file.string();
        if (formats::QuestFileKindOf(path) == formats::QuestFileKind::kPlain) return true;
        formats::QuestDecodeResult r = formats::DecodeQuestFile(text, path);
        if (!r.ok()) {
            error = r.error->description;
            return false;
        }
        text = std::move(r.text);
        return true;
    };
    hooks.include_source.fetch = [&view](const std::string& address) {
        ViewIncludeUi ui(view);
        const std::unique_ptr<formats::IncludeHttp> http = formats::MakeCurlIncludeHttp();
        return formats::FetchNetworkInclude(address, ui, *http, formats::AnyNetworkInterfaceUp);
    };
    return hooks;
}

}  // namespace tavrin
