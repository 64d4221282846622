#pragma once
// Walkthroughs as tests: a play's JSON transcript against the one stored beside it.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tavrin::cli {

// The first line where the transcripts differ, shown as the stop it belongs to side by side
// (screen, buttons, inventory, what the quest waits for, variables); empty when they agree.
// Lines compare as JSON values, so spacing inside a line does not count.
std::string TranscriptDifference(std::string_view expected, std::string_view actual);

// Compares `actual` with the transcript stored in `file`: 0 when they agree, 1 after printing
// the difference on `out`. A missing file is written with `actual` (0); 2 when it cannot be
// read or written.
int ExpectTranscript(const std::filesystem::path& file, std::string_view actual, std::ostream& out,
                     std::ostream& err);

}  // namespace tavrin::cli
