// The file formats layer as the engine's hooks: coded quest files and network includes.
#include "engine.h"
#include "player/formats/network_include.h"
#include "player/formats/quest_file.h"

namespace tavrin {

namespace {

// The network include asks through the questions and shows its progress in the caption.
class PortIncludeUi : public formats::IncludeFetchUi {
  public:
    PortIncludeUi(Screen& screen, Questions& questions) : screen_(screen), questions_(questions) {}
    bool AskYesNo(const std::string& text, const std::string& title) override {
        screen_.Publish();
        return questions_.ShowMessage(text, msgbox::kYesNo + msgbox::kQuestion, title) ==
               msgbox::kPressedYes;
    }
    void ShowError(const std::string& text, const std::string& title) override {
        screen_.Publish();
        questions_.ShowMessage(text, msgbox::kCritical, title);
    }
    std::string Caption() override { return screen_.caption(); }
    void SetCaption(const std::string& text) override {
        screen_.SetCaption(text);
        screen_.Publish();
    }
    bool KeepWaiting() override { return questions_.KeepWaitingForNetwork(); }

  private:
    Screen& screen_;
    Questions& questions_;
};

}  // namespace

EngineHooks FormatsHooks(Screen& screen, Questions& questions) {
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
    hooks.include_source.fetch = [&screen, &questions](const std::string& address) {
        PortIncludeUi ui(screen, questions);
        const std::unique_ptr<formats::IncludeHttp> http = formats::MakeCurlIncludeHttp();
        return formats::FetchNetworkInclude(address, ui, *http, formats::AnyNetworkInterfaceUp);
    };
    return hooks;
}

}  // namespace tavrin
