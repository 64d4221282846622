/*
 * Runs the removal: reads the information file, sets the texts, then goes through the stages and
 * hands the view a log of what went wrong. Each stage walks the buffer again from the start and
 * picks out the records of its own type, so the order of the stages, not of the records, decides
 * what goes first. Deletions go through the Platform and progress through the RemovalView. One log
 * string is shared by reference, from the name check to the last stage.
 */
#include "uninstall/core/removal.h"

#include "uninstall/core/messages.h"

namespace uninstall {

namespace {

// Appends `part`, with a "/" first unless `path` already ends with one.
void AppendComponent(std::string& path, std::string_view part) {
    if (path.empty() || path.back() != '/') path += '/';
    path += part;
}

// Refers to the caller's buffer, platform and log without owning them, so all three must outlive
// it. Keeps no state between runs.
class StageWalk {
  public:
    StageWalk(std::string_view buffer, Platform& platform, std::string& log)
        : buffer_(buffer), platform_(platform), log_(log) {}

    void Run(const Stage& stage) {
        RecordWalker walker(buffer_);
        while (const auto record = walker.Next()) {
            // Skipped before its payload is read, so a damaged payload stops only the stage that
            // handles its type.
            if (record->type != stage.type) continue;
            Payload payload;
            std::string damage = ReadPayload(buffer_, *record, payload);
            if (damage.empty()) damage = Act(stage.type, payload);
            if (!damage.empty()) {
                // Later records of this type are given up, but what was already removed stays
                // removed and the next stages still run.
                Damaged(stage, record->offset, damage);
                return;
            }
        }
        // Next also gives nothing on a broken record, and the error tells that apart from a normal
        // end. Each stage that walks this far logs it again.
        if (!walker.error().empty()) Damaged(stage, walker.error_offset(), walker.error());
    }

  private:
    // Acts on one sound record; returns why the record is damaged, or nothing.
    std::string Act(RecordType type, const Payload& payload) {
        const std::string text(payload.text);
        switch (type) {
            case kFile:
                if (!platform_.DeleteFile(text)) Log(text::kLogFile + text);
                break;
            case kDirectory:
                if (!platform_.IsDirectoryEmpty(text)) {
                    Log(text::kLogNotEmptyStart + text + text::kLogNotEmptyEnd);
                } else if (!platform_.DeleteDirectory(text)) {
                    Log(text::kLogDirectory + text);
                }
                break;
            case kMenuIcon:
            case kMenuFolder: {
                std::string path = platform_.ProgramsFolder();
                // Without a programs folder the record is passed over and nothing is logged.
                if (path.empty()) break;
                AppendComponent(path, payload.text);
                if (type == kMenuIcon) AppendComponent(path, payload.second);
                // A non-empty result makes Run treat the record as damaged and end the stage,
                // before anything is deleted for it.
                if (path.size() >= kMaxPath) return "path longer than the limit";
                if (type == kMenuIcon) platform_.DeleteFile(path);
                platform_.RemoveEmptyDirectory(path);
                break;
            }
            case kRegistryKey: {
                const auto components = SplitRegistryKey(payload.text);
                // A refused key is logged but does not count as damage, so the stage goes on to
                // the next record.
                if (!components) {
                    Log(text::kLogRefusedKeyStart + text + text::kLogRefusedKeyEnd);
                } else if (!platform_.DeleteRegistryKey(payload.root, *components)) {
                    Log(text::kLogRegistry + text);
                }
                break;
            }
            default:
                break;
        }
        return {};
    }

    void Damaged(const Stage& stage, std::size_t offset, const std::string& why) {
        Log(text::kLogDamagedStart + std::to_string(offset) + " (" + why + "); stage \"" +
            stage.label + "\" stopped there.");
    }

    void Log(const std::string& line) {
        log_ += line;
        log_ += text::kLogEol;
    }

    std::string_view buffer_;
    Platform& platform_;
    std::string& log_;
};

// A first record that means to name the application but is damaged leaves the generic texts.
void ReportDamagedName(std::string_view buffer, std::string& log) {
    // No stage handles kAppName, so damage in that record's payload would otherwise go unlogged.
    RecordWalker walker(buffer);
    const auto first = walker.Next();
    if (!first || first->type != kAppName) return;
    Payload payload;
    const std::string damage = ReadPayload(buffer, *first, payload);
    if (damage.empty()) return;
    log += text::kLogDamagedStart + std::to_string(first->offset) + " (" + damage +
           "); the application name was not used." + text::kLogEol;
}

}  // namespace

HeadingTexts MakeTexts(std::string_view buffer) {
    const auto name = FirstRecordAppName(buffer);
    if (!name) return {text::kHeadingGeneric, text::kFinalGeneric};
    HeadingTexts texts;
    texts.heading = text::kHeadingNamed + std::string(*name) + text::kHeadingNamedEnd;
    texts.final_text = std::string(*name) + text::kFinalNamedEnd;
    // The name now opens a sentence: `editor` gives `Editor has been successfully removed...`,
    // while the heading keeps `editor`. The range test changes ASCII letters only, and index 0
    // exists even for an empty name because the ending is not empty.
    if (texts.final_text[0] >= 'a' && texts.final_text[0] <= 'z') {
        texts.final_text[0] = static_cast<char>(texts.final_text[0] - 'a' + 'A');
    }
    return texts;
}

std::optional<std::vector<std::string>> SplitRegistryKey(std::string_view subkey) {
    if (subkey.empty() || subkey.front() == '\\' || subkey.front() == '/') return std::nullopt;
    std::vector<std::string> components;
    std::size_t start = 0;
    while (true) {
        // "/" separates folders here too, so it must not slip through inside a component.
        const std::size_t end = subkey.find_first_of("\\/", start);
        const std::string_view part = subkey.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        components.emplace_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return components;
}

bool RunRemoval(const std::string& info_path, Platform& platform, RemovalView& view) {
    std::string buffer;
    switch (platform.ReadWholeFile(info_path, buffer)) {
        case ReadStatus::kOk:
            break;
        case ReadStatus::kCannotOpen:
            view.Failed(text::kCannotOpen);
            return false;
        case ReadStatus::kNoMemory:
            view.Failed(text::kNoMemory);
            return false;
        case ReadStatus::kCannotRead:
            view.Failed(text::kCannotRead);
            return false;
    }

    std::string log;
    const HeadingTexts texts = MakeTexts(buffer);
    ReportDamagedName(buffer, log);
    view.SetHeading(texts.heading);
    view.SetFinalText(texts.final_text);

    StageWalk walk(buffer, platform, log);
    for (std::size_t i = 0; i < kStages.size(); ++i) {
        view.StageStarted(i);
        walk.Run(kStages[i]);
        view.StageDone(i);
    }
    view.Finished(log);
    return true;
}

}  // namespace uninstall
