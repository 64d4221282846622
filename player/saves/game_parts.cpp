#include "player/saves/game_parts.h"

#include <cmath>

namespace tavrin {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxPathBytes = 64 << 10;
constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxRows = 100'000;

void Path(ByteWriter& w, const fs::path& p) { w.Text(p.native()); }
fs::path Path(ByteReader& r) { return fs::path(r.Text(kMaxPathBytes)); }

void OptionalPath(ByteWriter& w, const std::optional<fs::path>& p) {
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
std::vector<std::string> Texts(ByteReader& r) {
    std::vector<std::string> out(r.Count(kMaxRows, 8));
    for (std::string& t : out) t = r.Text(kMaxLineBytes);
    return out;
}

void Colour(ByteWriter& w, const std::optional<std::int32_t>& c) {
    w.Bool(c.has_value());
    w.U32(static_cast<std::uint32_t>(c.value_or(0)));
}
std::optional<std::int32_t> Colour(ByteReader& r) {
    const bool has = r.Bool();
    const auto c = static_cast<std::int32_t>(r.U32());
    return has ? std::optional<std::int32_t>(c) : std::nullopt;
}

// A finite number in the range a float or a twips position holds.
float Position(ByteReader& r) {
    const double v = r.F64();
    if (!std::isfinite(v) || std::fabs(v) > 1e9) r.Fail();
    return r.ok() ? static_cast<float>(v) : 0.0f;
}

// Integers stay whole and within their kind's range, so nothing converts out of range later.
bool NumberFits(QuestValue::Kind kind, double x) {
    switch (kind) {
        case QuestValue::Kind::Int16:
            return x == std::trunc(x) && x >= -32768 && x <= 32767;
        case QuestValue::Kind::Int32:
            return x == std::trunc(x) && x >= -2147483648.0 && x <= 2147483647.0;
        default:
            return !std::isnan(x);
    }
}

}  // namespace

void WriteScreen(ByteWriter& w, const Screen& screen) {
    // The output as runs of one colour; a run never spans a colour change.
    std::size_t runs = 0;
    screen.ForEachVisibleRun(screen.dropped(), [&](std::string_view, std::int32_t) { ++runs; });
    w.Reserve(screen.VisibleText().size() + runs * 12 + 4096);
    w.U64(runs);
    screen.ForEachVisibleRun(screen.dropped(), [&](std::string_view text, std::int32_t colour) {
        w.U32(static_cast<std::uint32_t>(colour));
        w.Text(text);
    });
    Texts(w, screen.buttons());
    Texts(w, screen.inventory());
    w.Bool(screen.inventory_panel_visible());
    w.Bool(screen.html_mode());
    Path(w, screen.html_file());
    w.Text(screen.html_page());
    w.Text(screen.caption());

    const Pictures& p = screen.pictures();
    OptionalPath(w, p.main);
    for (const Overlay& o : p.overlays) {
        OptionalPath(w, o.file);
        w.Bool(o.shown);
        w.F64(o.left);
        w.F64(o.top);
    }
    w.Bool(p.frame.has_value());
    w.Text(p.frame.value_or(""));
    w.Bool(p.window_shown);
    OptionalPath(w, p.background);

    Colour(w, screen.fore_colour());
    Colour(w, screen.back_colour());
    w.Bool(screen.size_asks() > 0);
    w.U32(static_cast<std::uint32_t>(screen.asked_height()));
    w.U32(static_cast<std::uint32_t>(screen.asked_width()));
    w.Bool(screen.game_menus());
}

bool ReadScreen(ByteReader& r, Screen& screen) {
    const std::size_t runs = r.Count(kMaxOutputChars, 12);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < runs && r.ok(); ++i) {
        const auto colour = static_cast<std::int32_t>(r.U32());
        const std::string text = r.Text(kMaxOutputChars);
        chars += text.size();
        if (chars > kMaxOutputChars) r.Fail();
        if (r.ok()) screen.Append(text, colour);
    }
    screen.Flush();
    for (const std::string& b : Texts(r)) screen.AddButton(b);
    screen.SetInventory(Texts(r));
    screen.SetInventoryPanelVisible(r.Bool());
    const bool html = r.Bool();
    const fs::path html_file = Path(r);
    std::string html_page = r.Text(kMaxLineBytes);
    if (!html_file.empty() || !html_page.empty()) screen.ShowHtmlPage(html_file, std::move(html_page));
    screen.SetHtmlMode(html);
    screen.SetCaption(r.Text(kMaxLineBytes));

    Pictures& p = screen.EditPictures();
    p.main = OptionalPath(r);
    for (Overlay& o : p.overlays) {
        o.file = OptionalPath(r);
        o.shown = r.Bool();
        o.left = Position(r);
        o.top = Position(r);
    }
    const bool framed = r.Bool();
    std::string frame = r.Text(kMaxLineBytes);
    p.frame = framed ? std::optional<std::string>(std::move(frame)) : std::nullopt;
    p.window_shown = r.Bool();
    p.background = OptionalPath(r);

    const std::optional<std::int32_t> fore = Colour(r), back = Colour(r);
    if (fore && back) screen.SetPanelColours(*fore, *back);
    const bool asked = r.Bool();
    const auto height = static_cast<std::int32_t>(r.U32());
    const auto width = static_cast<std::int32_t>(r.U32());
    if (asked && r.ok()) screen.AskWindowSize(height, width);
    if (r.Bool()) screen.EnableGameMenus();
    return r.ok();
}

void WriteVariables(ByteWriter& w, const VariableStore& vars) {
    const std::vector<std::string>& names = vars.VarNames();
    w.Reserve(vars.HeldBytes() + names.size() * 24);
    std::size_t present = 0;
    for (const std::string& name : names) present += vars.Find(name) != nullptr;
    w.U64(present);
    for (const std::string& name : names) {
        const QuestValue* v = vars.Find(name);
        if (!v) continue;
        w.Text(name);
        w.U8(static_cast<std::uint8_t>(v->kind()));
        if (v->IsText()) {
            w.Text(v->text());
        } else {
            w.F64(v->number());
        }
    }
}

bool ReadVariables(ByteReader& r, VariableStore& vars) {
    const std::size_t n = r.Count(VariableStore::kMaxNames, 17);
    try {
        for (std::size_t i = 0; i < n && r.ok(); ++i) {
            const std::string name = r.Text(kMaxLineBytes);
            const std::uint8_t kind = r.U8();
            QuestValue v;
            switch (static_cast<QuestValue::Kind>(kind)) {
                case QuestValue::Kind::Text:
                    v = QuestValue::Text(r.Text(VariableStore::kMaxBytes));
                    break;
                case QuestValue::Kind::Int16:
                case QuestValue::Kind::Int32:
                case QuestValue::Kind::Single:
                case QuestValue::Kind::Double: {
                    const double x = r.F64();
                    if (!NumberFits(static_cast<QuestValue::Kind>(kind), x)) r.Fail();
                    v.ReplaceNumber(static_cast<QuestValue::Kind>(kind), x);
                    break;
                }
                default:
                    r.Fail();
            }
            if (name.empty()) r.Fail();
            if (r.ok()) vars.SetVar(name, std::move(v));
        }
    } catch (const QuestError&) {
        r.Fail();  // past the store's limits
    }
    return r.ok();
}

void WriteInventory(ByteWriter& w, const std::vector<InvItem>& items) {
    std::size_t held = 0;
    for (const InvItem& item : items) held += !item.name.empty() && item.count > 0;
    w.U64(held);
    for (const InvItem& item : items) {
        if (item.name.empty() || item.count <= 0) continue;
        w.Text(item.name);
        w.U32(static_cast<std::uint32_t>(item.count));
    }
}

bool ReadInventory(ByteReader& r, Inventory& inventory) {
    const std::size_t n = r.Count(Inventory::kMaxItems, 12);
    try {
        for (std::size_t i = 0; i < n && r.ok(); ++i) {
            const std::string name = r.Text(kMaxLineBytes);
            const auto count = static_cast<std::int32_t>(r.U32());
            if (name.empty() || count <= 0) r.Fail();
            if (r.ok()) inventory.Add(name, count, true);
        }
    } catch (const QuestError&) {
        r.Fail();
    }
    return r.ok();
}

}  // namespace tavrin
