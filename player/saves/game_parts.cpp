/*
 * Translates a game snapshot into five tagged parts and back: screen, variables, inventory, random
 * generator and run. Each Write function has a Read twin that must take the same fields in the
 * same order, since the bytes carry no field names. Readers check ranges as they go and mark the
 * ByteReader failed instead of stopping at once; ReadPart then turns a failure or leftover bytes
 * into a refusal. GameOfParts needs all five parts, and gives no game if one is missing or
 * malformed.
 */
#include "player/saves/game_parts.h"

#include <cmath>
#include <sstream>

#include "player/saves/bytes.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kScreenPart = PartTag("SCRN");
constexpr std::uint32_t kVariablesPart = PartTag("VARS");
constexpr std::uint32_t kInventoryPart = PartTag("INVT");
constexpr std::uint32_t kRandomPart = PartTag("RAND");
constexpr std::uint32_t kRunPart = PartTag("RUN ");

constexpr std::size_t kMaxPathBytes = 64 << 10;
constexpr std::size_t kMaxTextBytes = std::size_t{16} << 20;
// These counts bound what a reader allocates before the items themselves are read.
constexpr std::size_t kMaxRows = 100'000;
constexpr std::size_t kMaxStatements = 1'000'000;
constexpr int kMaxLevel = 32767;  // the procedure level is a 16-bit number
// Positions of the pane count every character since its last clear; far below overflow.
constexpr std::uint64_t kMaxPosition = std::uint64_t{1} << 60;

void Path(ByteWriter& w, const fs::path& p) { w.Text(p.native()); }
fs::path Path(ByteReader& r) { return fs::path(r.Text(kMaxPathBytes)); }

void OptionalPath(ByteWriter& w, const std::optional<fs::path>& p) {
    // The path follows only when the flag is set, so an absent one takes a single byte.
    w.Bool(p.has_value());
    if (p) Path(w, *p);
}
std::optional<fs::path> OptionalPath(ByteReader& r) {
    if (!r.Bool()) return std::nullopt;
    return Path(r);
}

void Texts(ByteWriter& w, const std::vector<std::string>& texts) {
    w.U64(texts.size());
    for (const std::string& t : texts) w.Text(t);
}
std::vector<std::string> Texts(ByteReader& r, std::size_t max = kMaxRows) {
    // 8 is the length field of an empty text, the least an item takes. The count is checked before
    // the vector is made, so a false one cannot ask for more rows than the bytes could hold.
    std::vector<std::string> out(r.Count(max, 8));
    for (std::string& t : out) t = r.Text(kMaxTextBytes);
    return out;
}

void Colour(ByteWriter& w, const std::optional<std::int32_t>& c) {
    w.Bool(c.has_value());
    // The value is written even when absent, as 0, so a colour always takes 5 bytes and the reader
    // must read both fields before it looks at the flag.
    w.U32(static_cast<std::uint32_t>(c.value_or(0)));
}
std::optional<std::int32_t> Colour(ByteReader& r) {
    const bool has = r.Bool();
    const auto c = static_cast<std::int32_t>(r.U32());
    return has ? std::optional<std::int32_t>(c) : std::nullopt;
}

// A finite number in the range a picture's position in twips holds.
float Position(ByteReader& r) {
    const double v = r.F64();
    // Checked while still a double, so the narrowing to float below starts from a finite number of
    // modest size.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) r.Fail();
    return r.ok() ? static_cast<float>(v) : 0.0f;
}

std::uint64_t Bounded(ByteReader& r, std::uint64_t max) {
    const std::uint64_t v = r.U64();
    if (v > max) r.Fail();
    // A refused value becomes 0, so callers can cast and compute with the result before they test
    // the reader.
    return r.ok() ? v : 0;
}

int Level(ByteReader& r) {
    const std::uint32_t v = r.U32();
    // A negative level was written as a large unsigned number, so the upper bound refuses it as
    // well. After a failure the level is 1, the lowest valid one.
    if (v < 1 || v > kMaxLevel) r.Fail();
    return r.ok() ? static_cast<int>(v) : 1;
}

// Integers stay whole and within their kind's range, so nothing converts out of range later.
bool NumberFits(QuestValue::Kind kind, double x) {
    switch (kind) {
        case QuestValue::Kind::Int16:
            // 2.5 and 32768 are refused here. NaN is too, since it equals nothing, not even its
            // own truncation.
            return x == std::trunc(x) && x >= -32768 && x <= 32767;
        case QuestValue::Kind::Int32:
            return x == std::trunc(x) && x >= -2147483648.0 && x <= 2147483647.0;
        default:
            return !std::isnan(x);
    }
}

template <class T>
SharedPart<T> Shared(T value) {
    return std::make_shared<const T>(std::move(value));
}

// ---------------------------------------------------------------- the screen

void WriteScreen(ByteWriter& w, const ScreenSnapshot& s) {
    // Room for the visible text and 64 KiB for the rest; the string still grows if that is too
    // little.
    w.Reserve(s.visible + 64 * 1024);
    w.Text(s.Text());
    const std::vector<ColourAt> colours = s.Colours();
    w.U64(colours.size());
    for (const ColourAt& c : colours) {
        w.U64(c.at);
        w.U32(static_cast<std::uint32_t>(c.colour));
    }
    w.U64(s.visible);
    w.U64(s.dropped);
    w.U64(s.clears);
    w.U64(s.recolours);
    // A null list is written as an empty one, and the reader makes an empty list of it, not null.
    Texts(w, s.buttons ? *s.buttons : std::vector<std::string>{});
    Texts(w, s.inventory ? *s.inventory : std::vector<std::string>{});
    w.Bool(s.inventory_panel_visible);
    w.Bool(s.html_mode);
    Path(w, s.html_file);
    w.Text(s.html_page ? *s.html_page : std::string());
    w.U64(s.html_pages);
    w.Text(s.caption);

    const Pictures p = s.pictures ? *s.pictures : Pictures{};
    OptionalPath(w, p.main);
    // No count is written: the reader walks the overlays of a default Pictures, so both sides must
    // have the same number of them.
    for (const Overlay& o : p.overlays) {
        OptionalPath(w, o.file);
        w.Bool(o.shown);
        w.F64(o.left);
        w.F64(o.top);
    }
    // The flag keeps an empty frame text apart from no frame; the text is written in both cases.
    w.Bool(p.frame.has_value());
    w.Text(p.frame.value_or(""));
    w.Bool(p.window_shown);
    OptionalPath(w, p.background);
    Colour(w, s.fore);
    Colour(w, s.back);
}

// Pieces of `size` elements, all full but the last, as the screen cuts them.
template <class Seq>
std::vector<SharedPart<Seq>> Pieces(const Seq& whole, std::size_t size) {
    std::vector<SharedPart<Seq>> out;
    // Ten elements cut by 4 give pieces of 4, 4 and 2; an empty sequence gives no pieces.
    for (std::size_t at = 0; at < whole.size(); at += size) {
        const std::size_t n = std::min(size, whole.size() - at);
        out.push_back(std::make_shared<const Seq>(whole.begin() + static_cast<std::ptrdiff_t>(at),
                                                  whole.begin() + static_cast<std::ptrdiff_t>(at + n)));
    }
    return out;
}

bool ReadScreen(ByteReader& r, ScreenSnapshot& s) {
    const std::string text = r.Text(kMaxOutputChars);
    // Positions must rise strictly and may stand at either end of the text, so n characters allow
    // at most n + 1 changes. Each takes 12 bytes, 8 for the position and 4 for the colour.
    std::vector<ColourAt> colours(r.Count(kMaxOutputChars + 1, 12));
    for (ColourAt& c : colours) {
        c.at = static_cast<std::size_t>(Bounded(r, kMaxPosition));
        c.colour = static_cast<std::int32_t>(r.U32());
    }
    // The visible length cannot pass the text just read, so a count larger than the pane is
    // refused.
    s.visible = static_cast<std::size_t>(Bounded(r, text.size()));
    s.dropped = static_cast<std::size_t>(Bounded(r, kMaxPosition));
    // Colour changes come in order, within the text kept.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Positions count from the last clear, so what was dropped is added in: with 100 dropped
        // and 50 kept, 100 to 150 are valid. Neither sum can overflow, as both terms were bounded
        // above.
        if (colours[i].at < s.dropped || colours[i].at > s.dropped + text.size() ||
            (i > 0 && colours[i].at <= colours[i - 1].at))
            r.Fail();
    }
    s.text = Pieces(text, ScreenSnapshot::kPieceChars);
    s.colours = Pieces(colours, ScreenSnapshot::kPieceColours);
    s.clears = Bounded(r, kMaxPosition);
    s.recolours = Bounded(r, kMaxPosition);
    s.buttons = Shared(Texts(r));
    s.inventory = Shared(Texts(r));
    s.inventory_panel_visible = r.Bool();
    s.html_mode = r.Bool();
    s.html_file = Path(r);
    s.html_page = Shared(r.Text(kMaxTextBytes));
    s.html_pages = Bounded(r, kMaxPosition);
    s.caption = r.Text(kMaxTextBytes);

    Pictures p;
    p.main = OptionalPath(r);
    for (Overlay& o : p.overlays) {
        o.file = OptionalPath(r);
        o.shown = r.Bool();
        o.left = Position(r);
        o.top = Position(r);
    }
    const bool framed = r.Bool();
    // Read even without a frame, because the writer always puts it there; skipping it would shift
    // every later field.
    std::string frame = r.Text(kMaxTextBytes);
    if (framed) p.frame = std::move(frame);
    p.window_shown = r.Bool();
    p.background = OptionalPath(r);
    s.pictures = Shared(std::move(p));
    s.fore = Colour(r);
    s.back = Colour(r);
    return r.ok();
}

// ---------------------------------------------------------------- values

void WriteVariables(ByteWriter& w, const GameSnapshot& game) {
    std::size_t count = 0;
    // The pieces are flattened into one list, so their sizes are added up first to give the count
    // that precedes it.
    for (const auto& piece : game.variables) count += piece->size();
    w.U64(count);
    for (const auto& piece : game.variables) {
        for (const SavedVariable& v : *piece) {
            w.Text(v.name);
            // The kind is stored as its enum value and decides what follows, a text or a double.
            // Renumbering the enum would change the meaning of existing files. A double holds
            // every 32-bit integer exactly.
            w.U8(static_cast<std::uint8_t>(v.value.kind()));
            if (v.value.IsText()) {
                w.Text(v.value.text());
            } else {
                w.F64(v.value.number());
            }
        }
    }
}

bool ReadVariables(ByteReader& r, GameSnapshot& game) {
    // 17 is the least a variable takes: 8 for the name's length, 1 for the kind, and 8 for a
    // number or a text's length.
    const std::size_t count = r.Count(VariableStore::kMaxNames, 17);
    std::size_t bytes = 0;
    std::vector<SavedVariable> piece;
    // Stops at the first failure, so a damaged part does not run through the remaining count with
    // empty reads.
    for (std::size_t i = 0; i < count && r.ok(); ++i) {
        SavedVariable v;
        v.name = r.Text(kMaxTextBytes);
        const auto kind = static_cast<QuestValue::Kind>(r.U8());
        if (kind == QuestValue::Kind::Text) {
            v.value = QuestValue::Text(r.Text(VariableStore::kMaxBytes));
        } else if (kind <= QuestValue::Kind::Double) {
            // The kind was compared with the known ones before this point, and the number must
            // also suit it: an Int16 holding 40000 fails the part.
            const double x = r.F64();
            if (!NumberFits(kind, x)) r.Fail();
            v.value.ReplaceNumber(kind, x);
        } else {
            r.Fail();
        }
        // The limit is on names and texts together, since many values could each stay within it
        // and still pass it as a whole.
        bytes += v.name.size() + (v.value.IsText() ? v.value.text().size() : 0);
        if (v.name.empty() || bytes > VariableStore::kMaxBytes) r.Fail();
        piece.push_back(std::move(v));
        // A piece closes when full or at the last variable, so one variable more than a piece
        // holds gives a full piece and a piece of one.
        if (piece.size() == GameSnapshot::kPieceVariables || i + 1 == count) {
            game.variables.push_back(Shared(std::move(piece)));
            // A moved-from vector has no promised content, so it is replaced by an empty one
            // before the next variable.
            piece = {};
        }
    }
    return r.ok();
}

void WriteInventory(ByteWriter& w, const std::vector<InvItem>& items) {
    w.U64(items.size());
    for (const InvItem& item : items) {
        w.Text(item.name);
        w.U32(static_cast<std::uint32_t>(item.count));
    }
}

bool ReadInventory(ByteReader& r, GameSnapshot& game) {
    // An item takes at least 12 bytes: 8 for the length of its name and 4 for its count.
    std::vector<InvItem> items(r.Count(Inventory::kMaxItems, 12));
    std::size_t bytes = 0;
    for (InvItem& item : items) {
        item.name = r.Text(Inventory::kMaxNameBytes);
        item.count = static_cast<std::int32_t>(r.U32());
        // The same limit holds for one name and for the sum of all names, so the items share it.
        bytes += item.name.size();
        if (bytes > Inventory::kMaxNameBytes) r.Fail();
    }
    game.inventory = Shared(std::move(items));
    return r.ok();
}

void WriteRandom(ByteWriter& w, const std::mt19937& random) {
    std::ostringstream out;
    // The standard text form of the generator holds its whole state, so the restored game draws
    // the same numbers the saved one would have drawn next.
    out << random;
    w.Text(out.str());
}

bool ReadRandom(ByteReader& r, GameSnapshot& game) {
    // 624 state words of at most ten digits, with spaces between, take about 7 KB, well within
    // this bound.
    std::istringstream in(r.Text(64 << 10));
    std::mt19937 random;
    in >> random;
    // Text that is not a generator's state sets the stream's fail flag, and the part is refused.
    if (in.fail()) r.Fail();
    game.random = Shared(random);
    return r.ok();
}

// ---------------------------------------------------------------- the run

void WriteQuestion(ByteWriter& w, const Question& q) {
    w.U8(static_cast<std::uint8_t>(q.kind));
    w.Text(q.text);
    w.Text(q.title);
    w.U32(static_cast<std::uint32_t>(q.style));
    Path(w, q.folder);
    w.Text(q.address);
}

Question ReadQuestion(ByteReader& r) {
    Question q;
    const std::uint8_t kind = r.U8();
    // The raw byte is compared before the cast, so no unnamed kind gets into the question.
    // kNetwork serves as the highest kind: one added after it would be refused until this bound
    // moves.
    if (kind > static_cast<std::uint8_t>(Question::Kind::kNetwork)) r.Fail();
    q.kind = static_cast<Question::Kind>(r.ok() ? kind : 0);
    q.text = r.Text(kMaxTextBytes);
    q.title = r.Text(kMaxTextBytes);
    q.style = static_cast<int>(r.U32());
    q.folder = Path(r);
    q.address = r.Text(kMaxTextBytes);
    return q;
}

void WriteRun(ByteWriter& w, const RunSnapshot& run) {
    w.U32(static_cast<std::uint32_t>(run.level));
    w.U64(run.frames.size());
    for (const FrameSnapshot& f : run.frames) {
        w.U32(static_cast<std::uint32_t>(f.line));
        w.Text(f.pending);
        w.U8(f.status);
    }
    w.U64(run.run_token);
    w.Bool(run.html_block);
    w.Text(run.html_buffer);
    w.Bool(run.key_wait);
    w.Text(run.key_variable);
    w.Bool(run.input_wait);
    w.Text(run.input_variable);
    w.Bool(run.style_dirty);
    w.Text(run.music_file);
    w.Bool(run.music_playing);
    w.U64(run.buttons.size());
    for (const ButtonSnapshot& b : run.buttons) {
        w.Text(b.target);
        w.Text(b.action);
        w.Text(b.text);
    }
    // The suspended run and the question are each optional: a flag comes first, and the fields
    // follow only when it is set.
    w.Bool(run.suspended.has_value());
    if (run.suspended) {
        const SuspendedRunSnapshot& s = *run.suspended;
        w.U8(static_cast<std::uint8_t>(s.kind));
        w.I64(s.ms);
        w.U32(static_cast<std::uint32_t>(s.level));
        Texts(w, s.statements);
        Texts(w, s.zero_after);
    }
    w.Bool(run.question.has_value());
    if (run.question) {
        WriteQuestion(w, run.question->question);
        w.Text(run.question->variable);
        w.Text(run.question->label);
        w.Bool(run.question->downloading);
    }
    w.Bool(run.labels_listed);
}

bool ReadRun(ByteReader& r, GameSnapshot& game) {
    RunSnapshot run;
    run.level = Level(r);
    // A frame takes at least 13 bytes: 4 for the line, 8 for the length of its pending text and 1
    // for the status.
    run.frames.resize(r.Count(kMaxLevel + 1, 13));
    // Frames are counted from level 0, so a run at level 3 needs at least four. A count refused
    // above leaves none and fails here too.
    if (run.frames.size() < static_cast<std::size_t>(run.level) + 1) r.Fail();
    std::size_t pending = 0;
    for (FrameSnapshot& f : run.frames) {
        f.line = static_cast<std::int32_t>(r.U32());
        f.pending = r.Text(kMaxTextBytes);
        f.status = r.U8();
        // The pending texts of all frames share one limit, or thousands of frames could each bring
        // a text of the full size.
        pending += f.pending.size();
        if (f.status > 3 || pending > kMaxTextBytes) r.Fail();
    }
    run.run_token = Bounded(r, kMaxPosition);
    run.html_block = r.Bool();
    run.html_buffer = r.Text(kMaxTextBytes);
    run.key_wait = r.Bool();
    run.key_variable = r.Text(kMaxTextBytes);
    run.input_wait = r.Bool();
    run.input_variable = r.Text(kMaxTextBytes);
    run.style_dirty = r.Bool();
    run.music_file = r.Text(kMaxPathBytes);
    run.music_playing = r.Bool();
    // Three texts a button, each with a length of 8 bytes, make 24 the least it can take.
    run.buttons.resize(r.Count(kMaxRows, 24));
    for (ButtonSnapshot& b : run.buttons) {
        b.target = r.Text(kMaxTextBytes);
        b.action = r.Text(kMaxTextBytes);
        b.text = r.Text(kMaxTextBytes);
    }
    if (r.Bool()) {
        SuspendedRunSnapshot s;
        const std::uint8_t kind = r.U8();
        // Checked as a raw byte, as in ReadQuestion; kDownload is the highest kind accepted.
        if (kind > static_cast<std::uint8_t>(Awaited::Run::kDownload)) r.Fail();
        s.kind = static_cast<Awaited::Run>(r.ok() ? kind : 0);
        s.ms = r.I64();
        if (s.ms < 0) r.Fail();
        s.level = Level(r);
        // Statements have a higher limit than other lists, a million against 100,000.
        s.statements = Texts(r, kMaxStatements);
        s.zero_after = Texts(r, kMaxStatements);
        run.suspended = std::move(s);
    }
    if (r.Bool()) {
        QuestionSnapshot q;
        q.question = ReadQuestion(r);
        q.variable = r.Text(kMaxTextBytes);
        q.label = r.Text(kMaxTextBytes);
        q.downloading = r.Bool();
        run.question = std::move(q);
    }
    run.labels_listed = r.Bool();
    game.run = Shared(std::move(run));
    return r.ok();
}

template <class Write>
AutosavePart MakePart(std::uint32_t tag, Write write) {
    // Each part gets a writer of its own, so its length is known when EncodeAutosave puts it in
    // front of the bytes.
    ByteWriter w;
    write(w);
    return {tag, std::move(w.bytes())};
}

// Reads the part whole: bytes left over after its fields make it malformed.
template <class Read>
bool ReadPart(const Autosave& save, std::uint32_t tag, Read read) {
    const AutosavePart* part = save.Part(tag);
    if (!part) return false;
    ByteReader r(part->bytes);
    // left() is 0 after a failure as well, so it proves nothing alone: the result of read must be
    // tested with it.
    return read(r) && r.left() == 0;
}

}  // namespace

std::vector<AutosavePart> GameParts(const GameSnapshot& game) {
    std::vector<AutosavePart> parts;
    // The reader finds parts by tag, so their order here does not matter, but each tag may appear
    // once, or DecodeAutosave refuses the file.
    parts.push_back(MakePart(kScreenPart, [&](ByteWriter& w) { WriteScreen(w, game.screen); }));
    parts.push_back(MakePart(kVariablesPart, [&](ByteWriter& w) { WriteVariables(w, game); }));
    parts.push_back(MakePart(kInventoryPart, [&](ByteWriter& w) {
        WriteInventory(w, game.inventory ? *game.inventory : std::vector<InvItem>{});
    }));
    parts.push_back(MakePart(kRandomPart, [&](ByteWriter& w) {
        // A game without a generator is saved with a default one, which starts from the standard's
        // fixed seed; the inventory and the run likewise fall back to empty defaults.
        WriteRandom(w, game.random ? *game.random : std::mt19937{});
    }));
    parts.push_back(
        MakePart(kRunPart, [&](ByteWriter& w) { WriteRun(w, game.run ? *game.run : RunSnapshot{}); }));
    return parts;
}

std::optional<GameSnapshot> GameOfParts(const Autosave& save) {
    GameSnapshot game;
    // The path comes from the header, as no part holds it.
    game.quest = save.quest;
    const bool ok =
        ReadPart(save, kScreenPart, [&](ByteReader& r) { return ReadScreen(r, game.screen); }) &&
        ReadPart(save, kVariablesPart, [&](ByteReader& r) { return ReadVariables(r, game); }) &&
        ReadPart(save, kInventoryPart, [&](ByteReader& r) { return ReadInventory(r, game); }) &&
        ReadPart(save, kRandomPart, [&](ByteReader& r) { return ReadRandom(r, game); }) &&
        ReadPart(save, kRunPart, [&](ByteReader& r) { return ReadRun(r, game); });
    // The readers fill the game in place, so after a failure it may be half filled and is dropped
    // whole.
    if (!ok) return std::nullopt;
    return game;
}

}  // namespace tavrin
