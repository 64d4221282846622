#include "player/values/values.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "player/values/eval.h"
#include "player/values/numbers.h"
#include "player/values/text.h"

namespace tavrin {

namespace {

// Deep nesting through functions and conditions ends in an expression error
// instead of exhausting the stack.
constexpr int kMaxDepth = 64;

}  // namespace

class DepthGuard {
  public:
    explicit DepthGuard(ValueContext& ctx) : ctx_(ctx) {
        if (++ctx_.depth_ > kMaxDepth) {
            --ctx_.depth_;
            errors::Overflow();
        }
    }
    ~DepthGuard() { --ctx_.depth_; }

  private:
    ValueContext& ctx_;
};

QuestRandom::QuestRandom() {
    gen_.seed(static_cast<std::uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

float QuestRandom::Next() {
    // 24 random bits give every single-precision step in [0, 1).
    return static_cast<float>(gen_() >> 8) / 16777216.0f;
}

ValueContext::ValueContext(ValueHost* host)
    : host_(host), decimal_separator_(SystemDecimalSeparator()) {}

double ValueContext::SecondsSinceMidnight() const {
    if (clock_) return clock_();
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double frac =
        std::chrono::duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
}

std::string ValueContext::NumberText(const QuestValue& v) const {
    return tavrin::NumberText(v, decimal_separator_);
}

std::string ValueContext::TextOf(const QuestValue& v) const {
    return tavrin::TextOf(v, decimal_separator_);
}

namespace {

// The condition test of an expression text: comparison signs or logical words.
bool LooksLikeCondition(std::string_view t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '=' || c == '<' || c == '>') return true;
        if (c == ' ' && i + 1 < t.size()) {
            const std::string_view rest = t.substr(i);
            if (StartsWithNoCase(rest, " and ") || StartsWithNoCase(rest, " or ") ||
                StartsWithNoCase(rest, " not "))
                return true;
        }
    }
    return false;
}

}  // namespace

QuestValue ValueContext::ValueOf(std::string_view expression) {
    try {
        DepthGuard guard(*this);
        const std::string_view t = TrimBlanks(expression);
        if (!t.empty() && t.front() == '"' && t.back() == '"') {
            if (t.size() < 2) errors::InvalidCall();  // a lone quote
            return QuestValue::Text(std::string(t.substr(1, t.size() - 2)));
        }
        if (IsNumberText(t)) return QuestValue::Double(NumberOfText(t));
        if (IsPlainName(t)) {
            // What the full evaluation of a lone name gives, without building its postfix form.
            QuestValue v = ResolveName(t, false);
            if (v.IsText()) {
                ReplaceAllNoCase(v.text(), "+qemspase+", " ");
                return v;
            }
            const double x = ThroughText(v);
            return x == 0 ? QuestValue::Int16(0) : QuestValue::Double(x);
        }
        if (LooksLikeCondition(t)) {
            if (!host_) errors::InvalidCall();
            return QuestValue::Int16(host_->EvalCondition(t) ? 1 : 0);
        }
        QuestValue v = CEval(*this).Evaluate(t);
        if (v.IsText()) {
            ReplaceAllNoCase(v.text(), "+qemspase+", " ");
        } else if (v.number() == 0) {
            v = QuestValue::Int16(0);
        }
        return v;
    } catch (const std::exception&) {
        if (host_) host_->PrintLine(W("Ошибка выражения\r\n"));
        return QuestValue::Int16(0);
    }
}

QuestValue ValueContext::ResolveName(std::string_view raw, bool call_flag) {
    std::string_view n = TrimBlanks(raw);
    std::string expanded;
    if (call_flag) {
        expanded = ExpandFunctions(n);
        if (IsNumberText(expanded)) return QuestValue::Double(NumberOfText(expanded));
        n = expanded;
    }
    if (StartsWithNoCase(n, "RND")) {
        if (n.size() == 3) {
            float r;
            do {
                r = random_.Next();
            } while (tavrin::NumberText(QuestValue::Single(r), decimal_separator_)[0] != '0');
            return QuestValue::Single(r);
        }
        const std::string_view rest = n.substr(3);
        if (IsNumberText(rest)) {
            const double m = NumberOfText(rest);
            return QuestValue::Double(std::floor(static_cast<double>(random_.Next()) * m) + 1);
        }
    } else if (EqualsNoCase(n, "TIME")) {
        return QuestValue::Single(static_cast<float>(SecondsSinceMidnight()));
    } else if (StartsWithNoCase(n, "INV_")) {
        return InvCount(n.substr(4));
    }
    return vars_.GetVar(n);
}

std::string ValueContext::ExpandFunctions(std::string_view token) {
    static constexpr std::string_view kNames[] = {"abs(", "len(", "int(", "sqr(",  "Atn(",
                                                  "Cos(", "Sin(", "Tan(", "Round("};
    std::string t(token);
    try {
        for (;;) {
            std::size_t best = std::string::npos;
            int which = -1;
            for (int i = 0; i < 9; ++i) {
                const std::size_t p = FindNoCase(t, kNames[i]);
                if (p < best) best = p, which = i;
            }
            if (which < 0) break;
            const std::size_t arg_start = best + kNames[which].size();
            const std::size_t q = t.rfind(')');
            if (q == std::string::npos || q < arg_start) errors::InvalidCall();
            const QuestValue arg = ValueOf(std::string_view(t).substr(arg_start, q - arg_start));
            QuestValue result;
            if (which == 1) {
                result = QuestValue::Int32(static_cast<std::int32_t>(TextOf(arg).size()));
            } else {
                const double x = AsNumber(arg).number();
                double r = 0;
                switch (which) {
                    case 0:
                        r = std::fabs(x);
                        break;
                    case 2:
                        r = std::floor(x);
                        break;
                    case 3:
                        if (x < 0) errors::InvalidCall();
                        r = std::sqrt(x);
                        break;
                    case 4:
                        r = std::atan(x);
                        break;
                    case 5:
                        r = std::cos(x);
                        break;
                    case 6:
                        r = std::sin(x);
                        break;
                    case 7:
                        r = std::tan(x);
                        break;
                    case 8: {
                        const QuestValue prec = AsNumber(vars_.GetVar("fp_prec"));
                        const int places = RoundToInt16(prec.number());
                        if (places < 0) errors::InvalidCall();
                        if (places > 15) {
                            r = x;
                        } else {
                            const double scale = std::pow(10.0, places);
                            r = RoundHalfEven(x * scale) / scale;
                        }
                        break;
                    }
                }
                if (!std::isfinite(r)) errors::Overflow();
                result = QuestValue::Double(r);
            }
            t = t.substr(0, best) + NumberText(result) + t.substr(q + 1);
        }
    } catch (const std::exception&) {
        return std::string(token);
    }
    return t;
}

std::string ValueContext::CompleteImageName(std::string_view name) const {
    if (name.find('.') != std::string_view::npos) return std::string(name);
    static constexpr const char* kExtensions[] = {".bmp", ".ico", ".rle", ".wmf",
                                                  ".emf", ".gif", ".jpg"};
    const QuestValue& type = vars_.GetVar("ImageType");
    double x = 0;
    if (type.IsText()) {
        if (!IsNumberText(type.text())) return std::string(name);
        x = NumberOfText(type.text());
    } else {
        x = type.number();
    }
    const double r = RoundHalfEven(x);
    if (r < 0 || r > 6) return std::string(name);
    return std::string(name) + kExtensions[static_cast<int>(r)];
}

void ValueContext::AssignStatement(std::string_view statement) {
    std::string s(statement);
    std::size_t eq = s.find('=');
    if (eq == std::string::npos) {
        ReplaceAll(s, "++", "+=1");
        eq = s.find('=');
    }
    if (eq == std::string::npos) {
        ReplaceAll(s, "--", "-=1");
        eq = s.find('=');
    }
    if (eq == std::string::npos) return;
    std::string_view name = TrimBlanks(std::string_view(s).substr(0, eq));
    const std::string_view rhs = TrimBlanks(std::string_view(s).substr(eq + 1));
    QuestValue v = ValueOf(rhs);
    if (!name.empty()) {
        const char last = name.back();
        if (last == '+' || last == '-' || last == '*' || last == '/') {
            name = TrimBlanks(name.substr(0, name.size() - 1));
            const QuestValue& old = vars_.GetVar(name);
            if (last == '+' && old.IsText() && v.IsText()) {
                v = QuestValue::Text(old.text() + v.text());
            } else {
                v = Arith(last, AsNumber(old), AsNumber(v));
            }
        }
    }
    const std::string stored(name);
    vars_.SetVar(stored, v);
    OnAssign(stored, v);
}

void ValueContext::OnAssign(std::string_view name, const QuestValue& value) {
    if (EqualsNoCase(name, "Style_DOS_TextColor")) {
        const double x = AsNumber(value).number();
        if (x >= 0 && x <= 15) {
            vars_.SetVar("Style_TextColor",
                         QuestValue::Int32(PaletteColour(static_cast<int>(RoundHalfEven(x)))));
            if (host_) host_->MarkStyleDirty();
        }
    } else if (StartsWithNoCase(name, "Style_") || StartsWithNoCase(name, "IMAGE")) {
        if (host_) host_->MarkStyleDirty();
    } else if (EqualsNoCase(name, "Music")) {
        if (host_) host_->MusicUpdate();
    } else if (StartsWithNoCase(name, "inv_")) {
        InvSet(name.substr(4), value);
    }
}

void ValueContext::InvAdd(std::string_view argument) {
    const InvArgument a = ParseInvArgument(argument);
    inventory_.Add(a.name, a.count, false);
    InvRefresh();
}

void ValueContext::InvRemove(std::string_view argument) {
    const InvArgument a = ParseInvArgument(argument);
    inventory_.Remove(a.name, a.count);
    InvRefresh();
}

void ValueContext::InvKill(std::string_view argument) {
    inventory_.Kill(argument);
    InvRefresh();
}

void ValueContext::InvSet(std::string_view item, const QuestValue& value) {
    const double v = AsNumber(value).number();
    if (v == 0) {
        inventory_.Add(item, -1, true);
    } else {
        const std::int32_t n = RoundToInt32(v);
        inventory_.Add(item, n, n != 0);
    }
    InvRefresh();
}

QuestValue ValueContext::InvCount(std::string_view item) const {
    const std::int64_t c = inventory_.Find(item);
    return c < 0 ? QuestValue::Int16(0) : QuestValue::Int32(static_cast<std::int32_t>(c));
}

void ValueContext::InvRefresh() {
    inventory_.Compact();
    std::vector<std::string> rows = inventory_.Rows(vars_, decimal_separator_);
    vars_.SetVar("urq_inv", QuestValue::Integer(static_cast<double>(rows.size() - 1)));
    if (host_) host_->ShowInventory(rows);
}

}  // namespace tavrin
