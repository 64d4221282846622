/*
 * Reads and writes the settings text and works out where the player's folders are. Reading decodes
 * the bytes, splits them into lines and lets ApplyKey change a Preferences for the first key it
 * finds in a line, so values without a line keep what the caller passed in. Writing builds the
 * text from the same keys and hands it to WriteFileDurably. The [Files] section comes last in the
 * written text because the reader takes the lines after it as recent paths.
 */
#include "player/prefs/settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "player/values/files.h"
#include "player/values/numbers.h"
#include "player/values/text.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// Keys are ASCII, so a search that folds Latin letters finds them in UTF-8 text too.
bool Has(std::string_view line, std::string_view key) {
    return FindNoCase(line, key) != std::string_view::npos;
}

// The value stands after as many characters as the key has.
std::string_view ValueAfter(std::string_view line, std::string_view key) {
    // The count runs from the start of the line: "Width=500" gives "500", and a line no longer
    // than the key gives an empty value.
    return line.size() > key.size() ? line.substr(key.size()) : std::string_view();
}

// Breaks may be CR, LF or CR LF, mixed in one text, and a break at the very end adds no empty
// line. The views point into the text, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// Files written by the player are Windows-1251 unless a path needs more; files from
// modern editors may be UTF-8.
std::string DecodeText(std::string_view bytes) {
    // Plain ASCII passes this test and reads the same in both encodings; Cyrillic in Windows-1251
    // rarely forms valid UTF-8.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1251ToUtf8(bytes);
}

std::string EncodeText(const std::string& utf8) {
    std::string cp = Utf8ToCp1251(utf8);
    // A character that Windows-1251 lacks does not survive the way there and back, and then the
    // whole text is kept in UTF-8.
    if (Cp1251ToUtf8(cp) == utf8) return cp;
    return utf8;
}

std::string Flag(bool on) { return on ? "True" : "False"; }

std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Sizes are written whole: in the usual rounding mode 9.75 becomes "10" and 8.25 becomes "8".
std::string FontSize(double size) { return Number(std::nearbyint(size)); }

void FontLines(std::string& out, const char* section, const std::string& prefix,
               const FontSpec& f) {
    out += std::string(section) + "\r\n";
    out += prefix + ".name=" + f.name + "\r\n";
    out += prefix + ".Size=" + FontSize(f.size) + "\r\n";
    out += prefix + ".Bold=" + Flag(f.bold) + "\r\n";
    out += prefix + ".Italic=" + Flag(f.italic) + "\r\n";
    out += prefix + ".Underline=" + Flag(f.underline) + "\r\n";
    out += prefix + ".Strikethrough=" + Flag(f.strikeout) + "\r\n";
}

void RecentLines(std::string& out, const std::vector<std::string>& recent) {
    for (const std::string& path : recent) out += path + "\r\n";
}

bool WriteBytes(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // A failed write (a full disk, a read-only folder) keeps the old settings.
    return !WriteFileDurably(file, bytes);
}

// A settings file past this size, or one that is no regular file, is refused whole.
constexpr std::size_t kMaxSettingsBytes = std::size_t{4} << 20;

std::optional<std::string> ReadBytes(const fs::path& file) {
    return ReadWholeFile(file, kMaxSettingsBytes);
}

// "KEY=value" with the one value that acts.
bool ApplySwitch(std::string_view line, const Switch& sw, Preferences& p) {
    // With the other value the line does not match and false is returned, so the later keys still
    // get their turn.
    const std::string wanted = std::string(sw.key) + (sw.acts ? "=true" : "=false");
    if (!Has(line, wanted)) return false;
    p.*sw.field = sw.acts;
    return true;
}

// Gives the line to the first key found in it and returns whether there was one. Since a key may
// stand anywhere in the line, the order of the tests decides: "Notepad=/a/Sound=false" sets the
// notepad and leaves the sounds alone, because the Sound switch is tested later.
bool ApplyKey(std::string_view line, Preferences& p) {
    // A size the window cannot use is skipped like any other failing line.
    auto size = [&](std::string_view key, FontSpec& f) {
        const double v = NumberOfText(ValueAfter(line, key));
        // Zero and 1000 are both outside; a refused size leaves the old one, though the line still
        // counts as handled.
        if (v > 0 && v < 1000) f.size = v;
    };
    const std::span<const Switch> switches = Switches();
    for (std::size_t i = 0; i < kSwitchesBeforeSizes; ++i) {
        if (ApplySwitch(line, switches[i], p)) return true;
    }
    if (Has(line, "Width=")) return p.width = NumberOfText(ValueAfter(line, "Width=")), true;
    if (Has(line, "Height=")) return p.height = NumberOfText(ValueAfter(line, "Height=")), true;
    if (Has(line, "Maximized=")) {
        const double v = std::nearbyint(NumberOfText(ValueAfter(line, "Maximized=")));
        // The range is that of a signed 16-bit number and is checked before the cast, which would
        // be undefined for a value int cannot hold. 1.6 has been rounded to 2 by then.
        if (v >= -32768 && v <= 32767) p.window_state = static_cast<int>(v);
        return true;
    }
    if (Has(line, "Widthinv="))
        return p.inventory_width = NumberOfText(ValueAfter(line, "Widthinv=")), true;
    if (Has(line, "Heightbtn="))
        return p.buttons_height = NumberOfText(ValueAfter(line, "Heightbtn=")), true;
    if (Has(line, "Notepad=")) return p.notepad = std::string(ValueAfter(line, "Notepad=")), true;
    for (std::size_t i = kSwitchesBeforeSizes; i < switches.size(); ++i) {
        if (ApplySwitch(line, switches[i], p)) return true;
    }
    struct FontKeys {
        const char* prefix;
        FontSpec* font;
        bool bold_off;  // the inventory font is bold by default: only "false" acts
    };
    const FontKeys fonts[] = {{"Font1.", &p.output_font, false},
                              {"Font2.", &p.inventory_font, true},
                              {"Font3.", &p.buttons_font, false}};
    for (const FontKeys& k : fonts) {
        const std::string f = k.prefix;
        if (Has(line, f + "name=")) return k.font->name = ValueAfter(line, f + "name="), true;
        if (Has(line, f + "Size=")) return size(f + "Size=", *k.font), true;
        if (k.bold_off) {
            // The assignment yields false, so the negation returns true for a handled line.
            if (Has(line, f + "Bold=false")) return !(k.font->bold = false);
        } else if (Has(line, f + "Bold=true")) {
            return k.font->bold = true;
        }
        if (Has(line, f + "Italic=true")) return k.font->italic = true;
        if (Has(line, f + "Underline=true")) return k.font->underline = true;
        if (Has(line, f + "Strikethrough=true")) return k.font->strikeout = true;
    }
    return false;
}

// "KEY=True" or "KEY=False" as the model holds it.
std::string SwitchLine(bool Preferences::*field, const Preferences& p) {
    return std::string(SwitchOf(field).key) + "=" + Flag(p.*field) + "\r\n";
}

}  // namespace

// Key lines count in whatever section they stand; headings matter only for finding [Files]. Lines
// are applied in order, so a later Width line overrides an earlier one.
void ReadSettings(std::string_view bytes, Preferences& p, std::vector<std::string>* recent) {
    const std::string text = DecodeText(bytes);
    bool in_files = false;
    int files_line = 0;
    // Old entries go at once, and places without a line stay empty strings: three paths give three
    // entries and seven empty ones.
    if (recent) recent->assign(10, std::string());
    for (std::string_view line : Lines(text)) {
        if (!in_files) {
            // Up to [Files], a line with "[" anywhere is taken as a heading and is not searched
            // for keys; after it this test is off, so a path with "[" is kept.
            if (line.find('[') != std::string_view::npos) {
                if (Has(line, "[Files]")) in_files = true;
                continue;
            }
        } else if (files_line < 10) {
            if (recent) (*recent)[static_cast<std::size_t>(files_line)] = std::string(line);
            ++files_line;
        }
        ApplyKey(line, p);
    }
}

bool ReadSettingsFile(const fs::path& file, Preferences& p, std::vector<std::string>* recent,
                      bool* refused) {
    // Cleared because the failure below is told apart by errno, and an old value could pass for a
    // refusal.
    errno = 0;
    const std::optional<std::string> bytes = ReadBytes(file);
    if (refused) *refused = !bytes && (errno == EFBIG || errno == EINVAL || errno == EISDIR);
    if (!bytes) return false;
    ReadSettings(*bytes, p, recent);
    return true;
}

std::string SettingsText(const Preferences& p, const std::vector<std::string>& recent) {
    using P = Preferences;
    std::string out;
    out += "[Vid]\r\n";
    out += SwitchLine(&P::dos_scheme, p);
    out += SwitchLine(&P::inventory_shown, p);
    out += "Maximized=" + std::to_string(p.window_state) + "\r\n";
    out += "Width=" + Number(p.width) + "\r\n";
    out += "Height=" + Number(p.height) + "\r\n";
    out += "WidthInv=" + Number(p.inventory_width) + "\r\n";
    out += "HeightBtn=" + Number(p.buttons_height) + "\r\n";
    out += "[Options]\r\n";
    out += "Notepad=" + p.notepad + "\r\n";
    // A switch not written here or above is not saved, so a new row in Switches() needs an entry
    // too.
    for (bool P::*field : {&P::sounds, &P::music, &P::pictures, &P::one_click,
                           &P::count_visits_by_name, &P::pinned_windows, &P::record_games,
                           &P::resume})
        out += SwitchLine(field, p);
    FontLines(out, "[Font1]", "Font1", p.output_font);
    FontLines(out, "[Font2]", "font2", p.inventory_font);
    FontLines(out, "[Font3]", "Font3", p.buttons_font);
    out += "[Files]\r\n";
    RecentLines(out, recent);
    return EncodeText(out);
}

std::string RecentOnlyText(std::string_view old_bytes, const std::vector<std::string>& recent) {
    const std::string text = DecodeText(old_bytes);
    std::string out;
    bool found = false;
    for (std::string_view line : Lines(text)) {
        out += std::string(line) + "\r\n";
        // Copying stops at this heading, which drops the old paths; the lines before it are kept,
        // with each break written as CR LF.
        if (EqualsNoCase(line, "[Files]")) {
            found = true;
            break;
        }
    }
    // Without the section the paths would be read as nothing on the next start.
    if (!found) out += "[Files]\r\n";
    RecentLines(out, recent);
    return EncodeText(out);
}

bool WriteSettingsFile(const fs::path& file, const Preferences& p,
                       const std::vector<std::string>& recent) {
    return WriteBytes(file, SettingsText(p, recent));
}

bool WriteRecentOnlyFile(const fs::path& file, const std::vector<std::string>& recent) {
    const std::optional<std::string> old = ReadBytes(file);
    return WriteBytes(file, RecentOnlyText(old.value_or(std::string()), recent));
}

void DeleteSettingsFile(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

Places FindPlaces(const fs::path& program_folder, const EnvLookup& env) {
    Places p;
    const fs::path beside = program_folder / "tavrin.ini";
    std::error_code ec;
    // An empty folder would make the path just "tavrin.ini", which is looked up in the working
    // directory, so it is ruled out first.
    if (!program_folder.empty() && fs::is_regular_file(beside, ec)) {
        p.portable = true;
        p.settings_file = beside;
        p.quests_folder = program_folder / "Quests";
        p.records_folder = program_folder / "transcripts";
        p.autosave_folder = program_folder / "autosave";
        return p;
    }
    // Relative values are ignored, as the base directory specification asks.
    auto base = [&](const char* var, const char* fallback) {
        const std::string v = env(var);
        if (!v.empty() && v.front() == '/') return fs::path(v);
        return fs::path(env("HOME")) / fallback;
    };
    p.settings_file = base("XDG_CONFIG_HOME", ".config") / "tavrin" / "tavrin.ini";
    p.quests_folder = base("XDG_DATA_HOME", ".local/share") / "tavrin" / "Quests";
    p.records_folder = base("XDG_DATA_HOME", ".local/share") / "tavrin" / "transcripts";
    p.autosave_folder = base("XDG_DATA_HOME", ".local/share") / "tavrin" / "autosave";
    return p;
}

Places FindPlaces(const fs::path& program_folder) {
    return FindPlaces(program_folder, [](const char* name) {
        const char* v = std::getenv(name);
        // getenv gives null for an unset variable, and a std::string must not be built from null;
        // unset and empty thus look alike to the other overload.
        return std::string(v ? v : "");
    });
}

}  // namespace tavrin
