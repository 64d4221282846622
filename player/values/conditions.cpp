// Conditions and text substitution.
#include "player/values/conditions.h"

#include <algorithm>
#include <cstring>

#include "player/values/numbers.h"
#include "player/values/values.h"

namespace tavrin {

namespace {

// Long chains of "or" recurse once per word; deeper chains fail the condition.
constexpr int kMaxConditionDepth = 2000;
// Parentheses in one condition.
constexpr long kMaxParentheses = 1000;

struct ConditionDepth {
    int& depth;
    explicit ConditionDepth(int& d) : depth(d) {
        if (++depth > kMaxConditionDepth) {
            --depth;
            errors::Overflow();
        }
    }
    ~ConditionDepth() { --depth; }
};

// Positions of pattern occurrences, right to left, each wholly before the last one.
std::vector<std::size_t> OccurrencesFromEnd(const std::string& t, std::string_view what) {
    std::vector<std::size_t> found;
    if (t.size() < what.size() + 1) return found;
    // The first search stays within the first Len-1 characters; an occurrence starts below
    // `before`.
    std::size_t before = t.size() - what.size();
    while (before > 0) {
        const void* hit = memrchr(t.data(), what[0], before);
        if (!hit) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - t.data());
        before = at;
        if (t.compare(at, what.size(), what) != 0) continue;
        found.push_back(at);
        if (at < what.size()) break;
        before = at - what.size() + 1;
    }
    return found;
}

// The text right of the marker being replaced, built from its end towards its start: putting
// text before it costs only the bytes put, so a line of many markers is one pass. The places
// of its "$" signs are kept too, counted from its end, the first one on top.
class RestOfText {
  public:
    explicit RestOfText(std::size_t expected) : buffer_(expected, '\0'), start_(expected) {}
    void Prepend(std::string_view s) {
        if (s.size() > start_) Grow(s.size());
        start_ -= s.size();
        std::memcpy(buffer_.data() + start_, s.data(), s.size());
        for (std::size_t n = s.size(); n > 0;) {
            const void* d = memrchr(s.data(), '$', n);
            if (!d) break;
            n = static_cast<std::size_t>(static_cast<const char*>(d) - s.data());
            dollars_.push_back(buffer_.size() - (start_ + n));
        }
    }
    bool HasDollar() const { return !dollars_.empty(); }
    // The text before the first "$"; it goes, and the "$" with it.
    std::string TakeToDollar() {
        const std::size_t d = buffer_.size() - dollars_.back();
        dollars_.pop_back();
        std::string front(buffer_, start_, d - start_);
        start_ = d + 1;
        return front;
    }
    std::size_t size() const { return buffer_.size() - start_; }
    std::string Text() {
        buffer_.erase(0, start_);
        return std::move(buffer_);
    }

  private:
    void Grow(std::size_t more) {
        const std::size_t extra = std::max(more, buffer_.size());
        buffer_.insert(0, extra, '\0');
        start_ += extra;
    }
    std::string buffer_;
    std::size_t start_;                 // the text is buffer_ from here on
    std::vector<std::size_t> dollars_;  // from the end of buffer_
};

// Right to left, each marker at `places` (as OccurrencesFromEnd gives them) takes the text
// after it up to the first "$" of the text as it now stands, and the marker, that text and
// the "$" become what `value` makes of it; a marker with no "$" after it stays. `value` gets
// the length the rest of the whole text keeps.
template <class Value>
std::string ReplaceMarkers(const std::string& t, const std::vector<std::size_t>& places,
                           std::size_t marker, Value value) {
    RestOfText rest(t.size());
    std::size_t done = t.size();  // t from here on is in rest
    for (const std::size_t p : places) {
        rest.Prepend(std::string_view(t).substr(p + marker, done - p - marker));
        done = p;
        if (!rest.HasDollar()) {
            rest.Prepend(std::string_view(t).substr(p, marker));
            continue;
        }
        const std::string inside = rest.TakeToDollar();
        rest.Prepend(value(inside, p + rest.size()));
    }
    rest.Prepend(std::string_view(t).substr(0, done));
    return rest.Text();
}

bool MatchClass(std::string_view cls, unsigned char c) {
    bool negate = false;
    if (!cls.empty() && cls[0] == '!') {
        negate = true;
        cls.remove_prefix(1);
    }
    bool in = false;
    // Ranges run in the order texts compare in, so "[а-я]" holds "ё".
    const unsigned weight = CollateWeight(c);
    for (std::size_t i = 0; i < cls.size(); ++i) {
        if (i + 2 < cls.size() && cls[i + 1] == '-') {
            const unsigned lo = CollateWeight(static_cast<unsigned char>(cls[i]));
            const unsigned hi = CollateWeight(static_cast<unsigned char>(cls[i + 2]));
            if (weight >= lo && weight <= hi) in = true;
            i += 2;
        } else if (static_cast<unsigned char>(cls[i]) == c) {
            in = true;
        }
    }
    return in != negate;
}

}  // namespace

bool MatchesPattern(std::string_view text_in, std::string_view pattern_in) {
    const std::string text = FoldCase(text_in);
    const std::string pattern = FoldCase(pattern_in);
    std::size_t t = 0, p = 0;
    std::size_t star_p = std::string::npos, star_t = 0;
    while (t < text.size()) {
        bool step = false;
        if (p < pattern.size()) {
            const char pc = pattern[p];
            const unsigned char tc = static_cast<unsigned char>(text[t]);
            if (pc == '*') {
                star_p = p++;
                star_t = t;
                continue;
            }
            if (pc == '?') {
                step = true;
            } else if (pc == '#') {
                step = tc >= '0' && tc <= '9';
            } else if (pc == '[') {
                const std::size_t close = pattern.find(']', p + 1);
                if (close != std::string::npos) {
                    if (MatchClass(std::string_view(pattern).substr(p + 1, close - p - 1), tc)) {
                        p = close + 1;
                        ++t;
                        continue;
                    }
                } else {
                    step = tc == '[';
                }
            } else {
                step = static_cast<unsigned char>(pc) == tc;
            }
        }
        if (step) {
            ++p;
            ++t;
        } else if (star_p != std::string::npos) {
            p = star_p + 1;
            t = ++star_t;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool ValueContext::EvalCondition(std::string_view condition) {
    ConditionDepth guard(condition_depth_);
    std::string c = " ";
    c += TrimBlanks(Substitute(std::string(condition)));
    c += ' ';
    if (c.find('(') != std::string::npos) c = ResolveParentheses(c);
    std::size_t p = FindNoCase(c, " OR ");
    if (p != std::string::npos) {
        const bool right = EvalCondition(std::string_view(c).substr(p + 3));
        const bool left = EvalCondition(std::string_view(c).substr(0, p + 1));
        return left || right;
    }
    p = FindNoCase(c, " AND ");
    if (p != std::string::npos) {
        const bool right = EvalCondition(std::string_view(c).substr(p + 4));
        const bool left = EvalCondition(std::string_view(c).substr(0, p + 1));
        return left && right;
    }
    p = FindNoCase(c, " NOT ");
    if (p != std::string::npos) return !EvalCondition(std::string_view(c).substr(p + 4));
    return SimpleCondition(std::move(c));
}

bool ValueContext::SimpleCondition(std::string c) {
    bool result = false;
    if (IsNumberText(c)) result = NumberOfText(c) != 0;
    if (c.find_first_of("=<>") == std::string::npos) {
        // Inventory test: "[count] item".
        const std::size_t blank = c.find(' ', 1);
        double need = 1;
        std::string_view item = TrimBlanks(c);
        if (blank != std::string::npos) {
            const std::string_view word = std::string_view(c).substr(1, blank);
            if (IsNumberText(word)) {
                need = RoundHalfEven(NumberOfText(word));
                item = TrimBlanks(std::string_view(c).substr(blank));
            }
        }
        for (const InvItem& it : InvItems()) {
            if (EqualsNoCase(it.name, item)) {
                if (it.count >= need) result = true;
                break;
            }
        }
        return result;
    }
    const std::string_view t = TrimBlanks(c);
    for (std::size_t i = 0; i < std::size(kCompareOps); ++i) {
        const std::size_t pos = t.find(kCompareOps[i]);
        if (pos == std::string_view::npos) continue;
        const QuestValue left = ValueOf(t.substr(0, pos));
        const QuestValue right = ValueOf(t.substr(pos + kCompareOps[i].size()));
        return Compare(static_cast<CompareOp>(i), left, right);
    }
    return false;  // not reached: the text holds one of "=<>"
}

bool ValueContext::Compare(CompareOp op, const QuestValue& left, const QuestValue& right) const {
    if (op == CompareOp::Match) return MatchesPattern(TextOf(left), TextOf(right));
    int cmp;
    if (left.IsNumber() && right.IsNumber()) {
        cmp = CompareNumbers(left.number(), right.number());
    } else if (left.IsText() && right.IsText()) {
        cmp = CollateCompare(left.text(), right.text());
    } else {
        cmp = left.IsNumber() ? -1 : 1;  // a number is less than a text, never equal
    }
    return Holds(op, cmp);
}

namespace {

// Compiled conditions nest no deeper than this; deeper ones are decided from their text.
constexpr int kMaxCompiledDepth = 32;

}  // namespace

std::unique_ptr<CompiledCondition> ValueContext::CompileCondition(std::string_view condition,
                                                           int depth) {
    auto c = std::make_unique<CompiledCondition>();
    c->text = std::string(condition);
    // Substitution and parentheses depend on values; such conditions stay text.
    if (depth > kMaxCompiledDepth || condition.find('#') != std::string_view::npos ||
        condition.find('(') != std::string_view::npos)
        return c;
    std::string t = " ";
    t += TrimBlanks(condition);
    t += ' ';
    const std::string_view v = t;
    // "or" binds loosest, then "and"; each splits at its first word.
    static constexpr struct {
        std::string_view word;
        CompiledCondition::Kind kind;
    } kJoins[] = {{" OR ", CompiledCondition::Or}, {" AND ", CompiledCondition::And}};
    for (const auto& join : kJoins) {
        const std::size_t p = FindNoCase(t, join.word);
        if (p == std::string::npos) continue;
        c->kind = join.kind;
        c->right = CompileCondition(v.substr(p + join.word.size() - 1), depth + 1);
        c->left = CompileCondition(v.substr(0, p + 1), depth + 1);
        return c;
    }
    if (const std::size_t p = FindNoCase(t, " NOT "); p != std::string::npos) {
        c->kind = CompiledCondition::Not;
        c->right = CompileCondition(v.substr(p + 4), depth + 1);
        return c;
    }
    if (t.find_first_of("=<>") == std::string::npos) {
        // The inventory test of SimpleCondition, with its text read once.
        c->kind = CompiledCondition::Inventory;
        if (IsNumberText(t)) c->number_holds = NumberOfText(t) != 0;
        const std::size_t blank = t.find(' ', 1);
        std::string_view item = TrimBlanks(t);
        if (blank != std::string::npos) {
            const std::string_view word = v.substr(1, blank);
            if (IsNumberText(word)) {
                c->need = RoundHalfEven(NumberOfText(word));
                item = TrimBlanks(v.substr(blank));
            }
        }
        c->item = std::string(item);
        return c;
    }
    const std::string_view trimmed = TrimBlanks(v);
    for (std::size_t i = 0; i < std::size(kCompareOps); ++i) {
        const std::size_t pos = trimmed.find(kCompareOps[i]);
        if (pos == std::string_view::npos) continue;
        c->kind = CompiledCondition::Compare;
        c->op = static_cast<CompareOp>(i);
        c->lhs = CompileValue(trimmed.substr(0, pos));
        c->rhs = CompileValue(trimmed.substr(pos + kCompareOps[i].size()));
        break;
    }
    return c;
}

bool ValueContext::RunCondition(const CompiledCondition& c) {
    switch (c.kind) {
        case CompiledCondition::Text:
            return EvalCondition(c.text);
        case CompiledCondition::Or:
        case CompiledCondition::And: {
            ConditionDepth guard(condition_depth_);
            const bool right = RunCondition(*c.right);
            const bool left = RunCondition(*c.left);
            return c.kind == CompiledCondition::Or ? left || right : left && right;
        }
        case CompiledCondition::Not: {
            ConditionDepth guard(condition_depth_);
            return !RunCondition(*c.right);
        }
        case CompiledCondition::Inventory: {
            ConditionDepth guard(condition_depth_);
            for (const InvItem& it : InvItems()) {
                if (EqualsNoCase(it.name, c.item)) return it.count >= c.need || c.number_holds;
            }
            return c.number_holds;
        }
        case CompiledCondition::Compare: {
            if (bool holds; QuickCondition(c, holds)) return holds;
            ConditionDepth guard(condition_depth_);
            const QuestValue left = ValueOf(*c.lhs);
            const QuestValue right = ValueOf(*c.rhs);
            return Compare(c.op, left, right);
        }
    }
    return false;
}

std::string ValueContext::ResolveParentheses(std::string_view condition) {
    std::string c(TrimBlanks(condition));
    // Each pair costs a pass over the condition; past the limit the condition fails.
    if (std::count(c.begin(), c.end(), '(') > kMaxParentheses) errors::InvalidCall();
    for (;;) {
        const std::size_t open = c.rfind('(');
        if (open == std::string::npos) break;
        const std::size_t close = c.find(')', open);
        if (close == std::string::npos) errors::InvalidCall();
        const std::string inner = c.substr(open + 1, close - open - 1);
        const std::string value = TextOf(ValueOf(inner));
        CheckTextSize(c.size() - (close - open + 1) + value.size());
        c = c.substr(0, open) + value + c.substr(close + 1);
    }
    return " " + c + " ";
}

std::string ValueContext::Substitute(std::string t) {
    if (t.find('#') == std::string::npos) return t;
    if (t.find("##") != std::string::npos) {
        t = ReplaceMarkers(t, OccurrencesFromEnd(t, "##"), 2,
                           [this](std::string_view inside, std::size_t) {
                               const QuestValue v = AsNumber(ValueOf(inside));
                               int code = RoundToInt16(v.number());
                               if (code < 0) errors::InvalidCall();
                               while (code > 255) code -= 255;
                               return std::string(1, static_cast<char>(code));
                           });
    }
    if (t.find('#') != std::string::npos) {
        ReplaceAll(t, "#%", "#");
        t = ReplaceMarkers(t, OccurrencesFromEnd(t, "#"), 1,
                           [this](std::string_view inside, std::size_t kept) {
                               std::string value = TextOf(ValueOf(inside));
                               CheckTextSize(kept + value.size());
                               return value;
                           });
    }
    return t;
}

}  // namespace tavrin
