// The file formats layer as the engine's hooks: coded quest files.
#include "engine.h"
#include "player/formats/quest_file.h"

namespace tavrin {

EngineHooks FormatsHooks() {
    EngineHooks hooks;
    hooks.decoder.decode = [](const std::filesystem::path& file, std::string& text,
                              std::string& error) {
        const std::string path = file.string();
        // A plain quest succeeds with its text untouched, so callers need not sort the files
        // first.
        if (formats::QuestFileKindOf(path) == formats::QuestFileKind::kPlain) return true;
        formats::QuestDecodeResult r = formats::DecodeQuestFile(text, path);
        if (!r.ok()) {
            error = r.error->description;
            return false;
        }
        // The text is replaced only on success; a failed decode returns earlier with just the
        // error's description filled in.
        text = std::move(r.text);
        return true;
    };
    return hooks;
}

}  // namespace tavrin
