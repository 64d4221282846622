#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uninstall/core/info_file.h"
#include "uninstall/core/platform.h"

namespace uninstall {

struct Stage {
    RecordType type;
    const char* label;
    int marker;  // control identifier of the stage's marker
};

// The stages, always run in this order.
inline constexpr std::array<Stage, 5> kStages{{
    {kFile, "Application files", 1002},
    {kDirectory, "Application directories", 1003},
    {kMenuIcon, "Start menu icons", 1004},
    {kMenuFolder, "Start menu folders", 1005},
    {kRegistryKey, "Registry entries", 1006},
}};

// What the procedure shows; the window implements it with blocking calls onto its thread.
class RemovalView {
  public:
    virtual ~RemovalView() = default;
    virtual void SetHeading(const std::string& text) = 0;
    // Final text, kept hidden until Finished.
    virtual void SetFinalText(const std::string& text) = 0;
    virtual void StageStarted(std::size_t stage) = 0;
    virtual void StageDone(std::size_t stage) = 0;
    // All stages ran; `log` lists what could not be removed (CR LF ended lines).
    virtual void Finished(const std::string& log) = 0;
    // The information file could not be read; nothing was removed.
    virtual void Failed(const std::string& message) = 0;
};

struct HeadingTexts {
    std::string heading;
    std::string final_text;
};

// Heading and final text of a buffer: named by a sound first record of type 6, else generic.
HeadingTexts MakeTexts(std::string_view buffer);

// Splits a "\" separated subkey into folder names; nothing when it could name anything
// outside its root (empty, absolute, an empty, "." or ".." component).
std::optional<std::vector<std::string>> SplitRegistryKey(std::string_view subkey);

// The whole procedure: reads the file, sets the texts, runs the stages.
// Returns false when the file could not be read.
bool RunRemoval(const std::string& info_path, Platform& platform, RemovalView& view);

}  // namespace uninstall
