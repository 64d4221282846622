/*
 * Keeps a rich text as parallel arrays: UTF-16 text, a palette index per code unit, the sorted
 * positions of line breaks and an alignment per paragraph. insertText and erase are the two edits,
 * and each updates all of these together with caret and anchor. Reads clamp or check their
 * positions and rebuild runs and paragraphs from the arrays on demand.
 */
#include "runner/core/console.h"

#include <algorithm>

namespace orvane {

// An empty text still has one paragraph, so the alignment lookups find an entry even without
// breaks.
ConsoleModel::ConsoleModel() : aligns_{Align::Left} {}

int ConsoleModel::clampPos(int pos) const {
    return std::clamp(pos, 0, length());
}

void ConsoleModel::setCaret(int pos) {
    caret_ = anchor_ = clampPos(pos);
}

void ConsoleModel::select(int anchor, int caret) {
    anchor_ = clampPos(anchor);
    caret_ = clampPos(caret);
}

// Counts the breaks before pos, so a "\n" belongs to the paragraph it ends: with breaks at 3 and
// 7, pos 3 gives 0 and pos 4 gives 1.
int ConsoleModel::paragraphIndex(int pos) const {
    return int(std::lower_bound(breaks_.begin(), breaks_.end(), pos) - breaks_.begin());
}

uint32_t ConsoleModel::paletteIndex(const CharAttrs& a) {
    uint64_t key = (uint64_t(a.color & 0xFFFFFF) << 36) |
                   (uint64_t(a.bold | a.italic << 1 | a.underline << 2 | a.link << 3) << 32) |
                   uint32_t(a.size);
    auto [it, added] = paletteLookup_.try_emplace(key, uint32_t(palette_.size()));
    if (added) palette_.push_back(a);
    return it->second;
}

void ConsoleModel::insertText(std::u16string_view text) {
    if (text.empty()) return;
    const int pos = caret_;
    const int n = int(text.size());
    text_.insert(size_t(pos), text);
    attr_.insert(attr_.begin() + pos, text.size(), paletteIndex(insertion_));

    // Taken before the breaks move. With a break at 3, inserting "a\n" at 3 moves it to 5 and adds
    // 4 in front, so the list stays sorted.
    const int para = paragraphIndex(pos);
    auto first = breaks_.begin() + para;
    for (auto it = first; it != breaks_.end(); ++it) *it += n;
    std::vector<int> added;
    for (int i = 0; i < n; ++i)
        if (text[size_t(i)] == u'\n') added.push_back(pos + i);
    if (!added.empty()) {
        breaks_.insert(first, added.begin(), added.end());
        // A split paragraph keeps its alignment in every part.
        aligns_.insert(aligns_.begin() + para + 1, added.size(), aligns_[size_t(para)]);
    }
    if (anchor_ > pos) anchor_ += n;
    caret_ = pos + n;
    // An anchor that stood at the caret follows it, so typing opens no selection.
    if (anchor_ == pos) anchor_ = caret_;
}

void ConsoleModel::erase(int from, int to) {
    from = clampPos(from);
    to = clampPos(to);
    if (from >= to) return;
    const int n = to - from;
    text_.erase(size_t(from), size_t(n));
    attr_.erase(attr_.begin() + from, attr_.begin() + to);

    // Finds the breaks inside [from, to): with breaks {3, 7}, erase(2, 5) drops 3 and turns 7 into
    // 4.
    auto a = std::lower_bound(breaks_.begin(), breaks_.end(), from);
    auto b = std::lower_bound(a, breaks_.end(), to);
    const auto para = a - breaks_.begin();
    // Merged paragraphs take the alignment of the first.
    aligns_.erase(aligns_.begin() + para + 1, aligns_.begin() + para + 1 + (b - a));
    auto rest = breaks_.erase(a, b);
    for (; rest != breaks_.end(); ++rest) *rest -= n;

    auto shift = [&](int& p) { p = p >= to ? p - n : std::min(p, from); };
    shift(caret_);
    shift(anchor_);
}

std::u16string ConsoleModel::text(int from, int to) const {
    from = clampPos(from);
    to = clampPos(to);
    if (from >= to) return {};
    return text_.substr(size_t(from), size_t(to - from));
}

bool ConsoleModel::isLink(int pos) const {
    return pos >= 0 && pos < length() && palette_[attr_[size_t(pos)]].link;
}

void ConsoleModel::setParagraphAlign(Align align) {
    aligns_[size_t(paragraphIndex(caret_))] = align;
}

std::vector<ConsoleModel::Run> ConsoleModel::runs(int from, int to) const {
    from = clampPos(from);
    to = clampPos(to);
    std::vector<Run> out;
    for (int i = from; i < to;) {
        // Comparing indices is enough, because paletteIndex gives equal attributes one index.
        int j = i + 1;
        while (j < to && attr_[size_t(j)] == attr_[size_t(i)]) ++j;
        out.push_back({i, j, palette_[attr_[size_t(i)]]});
        i = j;
    }
    return out;
}

std::vector<ConsoleModel::Paragraph> ConsoleModel::paragraphs() const {
    std::vector<Paragraph> out;
    int start = 0;
    for (size_t i = 0; i < breaks_.size(); ++i) {
        out.push_back({start, breaks_[i], aligns_[i]});
        start = breaks_[i] + 1;
    }
    out.push_back({start, length(), aligns_.back()});
    return out;
}

}  // namespace orvane
