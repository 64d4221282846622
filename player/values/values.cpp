/*
 * Evaluates quest expressions and carries out assignments and inventory changes for a
 * ValueContext. ValueOf has CompileValue turn a text into a reusable form, caches it and lets Run
 * work out the value; long texts and those with no compiled form go through RunText.
 * AssignStatement caches compiled assignments in the same way, stores the value and then lets
 * ApplyEffect tell the host or change the inventory. RunText and CompileValue must test a text in
 * the same order, and ResolveName must treat names as NameOf and Read do, or an expression would
 * change its value with the path taken.
 */
#include "player/values/values.h"

#include <algorithm>
#include <array>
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

// Counts the nested evaluations of one context for as long as it lives. ValueOf creates it inside
// its try block, so going too deep makes that inner expression report an error and give 0, while
// the outer ones carry on.
class DepthGuard {
  public:
    explicit DepthGuard(ValueContext& ctx) : ctx_(ctx) {
        if (++ctx_.depth_ > kMaxDepth) {
            // The destructor does not run for an object whose constructor throws, so the count is
            // put back here. Otherwise each refusal would leave the context one level deeper.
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
    // A clock that has been set replaces the system time altogether.
    if (clock_) return clock_();
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The part of the current second that std::time_t drops, so 01:02:03 and a half gives 3723.5.
    const double frac =
        std::chrono::duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
}

std::string ValueContext::NumberText(const QuestValue& v) const {
    // Qualified because the member of the same name hides the free function inside the class.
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

namespace {

// The side effect of assigning a name, tested in this order.
AssignEffect EffectOf(std::string_view name) {
    // Has to come before the "Style_" test, which would match this name too and lose the colour
    // conversion.
    if (EqualsNoCase(name, "Style_DOS_TextColor")) return AssignEffect::DosTextColour;
    if (StartsWithNoCase(name, "Style_") || StartsWithNoCase(name, "IMAGE")) return AssignEffect::Style;
    if (EqualsNoCase(name, "Music")) return AssignEffect::Music;
    if (StartsWithNoCase(name, "inv_")) return AssignEffect::Inventory;
    return AssignEffect::None;
}

// Arithmetic that runs on plain numbers holds at most this many at once.
constexpr std::size_t kQuickDepth = 8;

// Texts longer than this are seldom met twice; more entries than this, or more bytes in
// their compiled forms, empty the cache.
constexpr std::size_t kMaxCachedText = 256;
// The value cache and the assignment cache each apply both limits on their own, with separate byte
// counts.
constexpr std::size_t kMaxCached = 4096;
constexpr std::size_t kMaxCachedBytes = std::size_t{8} << 20;

}  // namespace

// Failures do not leave this method: a standard exception thrown while compiling or running
// becomes an error line for the host and the value 0. Callers therefore cannot tell a failed
// expression from one that is 0.
QuestValue ValueContext::ValueOf(std::string_view expression) {
    try {
        DepthGuard guard(*this);
        const std::string_view t = TrimBlanks(expression);
        if (t.size() > kMaxCachedText) return RunText(t);
        // The key is the trimmed text, so " a " and "a" share an entry.
        auto it = value_cache_.find(t);
        if (it == value_cache_.end()) {
            std::unique_ptr<CompiledValue> compiled = CompileValue(t);
            const std::size_t bytes = t.size() + HeldBytes(*compiled);
            // The whole cache is dropped rather than single entries, which needs no record of use.
            // It happens before the insertion, so the new entry survives and the iterator taken
            // from emplace is valid.
            if (value_cache_.size() >= kMaxCached || value_cache_bytes_ + bytes > kMaxCachedBytes) {
                value_cache_.clear();
                value_cache_bytes_ = 0;
            }
            it = value_cache_.emplace(std::string(t), std::move(compiled)).first;
            value_cache_bytes_ += bytes;
        }
        // Held here: a condition may come back into ValueOf and empty the cache meanwhile.
        const std::shared_ptr<const CompiledValue> c = it->second;
        return Run(*c);
    } catch (const std::exception&) {
        if (host_) host_->PrintLine(W("Ошибка выражения\r\n"));
        return QuestValue::Int16(0);
    }
}

// Works like the text overload but skips the cache; the caller has to keep the compiled form alive
// during the call.
QuestValue ValueContext::ValueOf(const CompiledValue& compiled) {
    try {
        DepthGuard guard(*this);
        return Run(compiled);
    } catch (const std::exception&) {
        if (host_) host_->PrintLine(W("Ошибка выражения\r\n"));
        return QuestValue::Int16(0);
    }
}

// What ValueOf did before compiled forms; the forms the compiler does not take run here.
QuestValue ValueContext::RunText(std::string_view t) {
    if (!t.empty() && t.front() == '"' && t.back() == '"') {
        // A lone quote is both the first and the last character, and size - 2 below would wrap
        // around.
        if (t.size() < 2) errors::InvalidCall();  // a lone quote
        return QuestValue::Text(std::string(t.substr(1, t.size() - 2)));
    }
    if (IsNumberText(t)) return QuestValue::Double(NumberOfText(t));
    if (IsPlainName(t)) {
        // What the full evaluation of a lone name gives, without building its postfix form.
        QuestValue v = ResolveName(t, false);
        // A text value has the marker "+qemspase+" replaced by a blank on its way out; the
        // variable itself keeps the marker, since v is a copy.
        if (v.IsText()) {
            ReplaceAllNoCase(v.text(), "+qemspase+", " ");
            return v;
        }
        const double x = ThroughText(v);
        // A zero goes back as the 16-bit integer 0 and other numbers as doubles, whatever kind the
        // variable held.
        return x == 0 ? QuestValue::Int16(0) : QuestValue::Double(x);
    }
    // Tested only after the quoted, number and plain name forms, and before arithmetic, so "a+1>b"
    // is judged as a whole and gives 1 or 0.
    if (LooksLikeCondition(t)) {
        return QuestValue::Int16(EvalCondition(t) ? 1 : 0);
    }
    QuestValue v = CEval(*this).Evaluate(t);
    if (v.IsText()) {
        ReplaceAllNoCase(v.text(), "+qemspase+", " ");
    } else if (v.number() == 0) {
        v = QuestValue::Int16(0);
    }
    return v;
}

// Sorts out once what a name refers to, so that Read need not compare strings. "RND" is a draw,
// "RND10" a draw times 10, "TIME" the clock and "INV_x" the count of item x. Other names are
// variables, including one like "RNDx" whose tail is not a number.
CompiledName ValueContext::NameOf(std::string_view n) {
    CompiledName name;
    if (StartsWithNoCase(n, "RND")) {
        if (n.size() == 3) {
            name.kind = CompiledName::Rnd;
            return name;
        }
        if (IsNumberText(n.substr(3))) {
            name.kind = CompiledName::RndTimes;
            name.times = NumberOfText(n.substr(3));
            return name;
        }
    } else if (EqualsNoCase(n, "TIME")) {
        name.kind = CompiledName::Time;
        return name;
    } else if (StartsWithNoCase(n, "INV_")) {
        name.kind = CompiledName::Inv;
        name.item = std::string(n.substr(4));
        return name;
    }
    name.slot = vars_.Intern(n);
    // Read and QuickSteps dereference this pointer on later runs, so it must stay valid for as
    // long as a compiled form that holds it is in use.
    name.value = vars_.Place(name.slot);
    return name;
}

// ResolveName of a name without a function call.
QuestValue ValueContext::Read(const CompiledName& name) {
    switch (name.kind) {
        case CompiledName::Var:
            return *name.value;
        case CompiledName::Rnd: {
            float r;
            // Draws again until the text form starts with '0'. A draw of 0.00005 would print as
            // "5E-05" and is rejected, while 0 itself and 0.25 pass.
            do {
                r = random_.Next();
            } while (tavrin::NumberText(QuestValue::Single(r), decimal_separator_)[0] != '0');
            return QuestValue::Single(r);
        }
        case CompiledName::RndTimes:
            // For "RND10" a draw of 0.73 gives floor(7.3) + 1 = 8. As draws run from 0 to just
            // below 1, the results are 1 to 10.
            return QuestValue::Double(
                std::floor(static_cast<double>(random_.Next()) * name.times) + 1);
        case CompiledName::Time:
            return QuestValue::Single(static_cast<float>(SecondsSinceMidnight()));
        case CompiledName::Inv:
            return InvCount(name.item);
    }
    return QuestValue::Int16(0);
}

// Turns an expression into a form Run can repeat without parsing, and marks the simple ones with a
// quick kind that Run tries first. Only the meaning of names is settled here; variables, random
// draws, the time and item counts are read anew on each run.
std::unique_ptr<CompiledValue> ValueContext::CompileValue(std::string_view expression) {
    auto c = std::make_unique<CompiledValue>();
    const std::string_view t = TrimBlanks(expression);
    c->text = std::string(t);
    if (!t.empty() && t.front() == '"' && t.back() == '"') {
        if (t.size() >= 2) {
            c->form = CompiledValue::Form::Literal;
            c->literal = QuestValue::Text(std::string(t.substr(1, t.size() - 2)));
        }
        return c;
    }
    if (IsNumberText(t)) {
        c->form = CompiledValue::Form::Literal;
        c->literal = QuestValue::Double(NumberOfText(t));
        // The number is copied out so that the quick path need not look into the literal.
        c->quick = CompiledValue::Quick::Number;
        c->quick_number = c->literal.number();
        return c;
    }
    if (IsPlainName(t)) {
        c->form = CompiledValue::Form::Name;
        c->names.push_back(NameOf(t));
        if (c->names[0].kind == CompiledName::Var) {
            c->quick = CompiledValue::Quick::Var;
            c->quick_var = c->names[0].value;
        }
        return c;
    }
    if (LooksLikeCondition(t)) {
        // Just the text is kept for a condition; EvalCondition works through it again on each run.
        c->form = CompiledValue::Form::Condition;
        return c;
    }
    std::vector<CEval::Token> tokens;
    if (!CEval(*this).Compile(t, tokens)) return c;
    // Follows the height of the value stack that Run will need: an operand adds one, a binary
    // operator takes two and leaves one, a negation changes nothing. "a+b*2" becomes a b 2 * + and
    // peaks at 3.
    int depth = 0;
    for (CEval::Token& tok : tokens) {
        CompiledStep step;
        switch (tok.kind) {
            case CEval::Token::Text:
                // A text token gives up the steps collected so far, and the whole expression is
                // left to RunText on each run.
                return std::make_unique<CompiledValue>(CompiledValue{
                    CompiledValue::Form::Plain, std::string(t), {}, {}, {}, 0});
            case CEval::Token::Number:
                step.kind = CompiledStep::Number;
                step.number = tok.number;
                ++depth;
                break;
            case CEval::Token::Name:
                step.kind = CompiledStep::Name;
                // An index and not a pointer, because names may still grow and move its elements.
                // Each occurrence gets its own entry in step order, which Run relies on when it
                // counts the names already read.
                step.name = static_cast<std::uint32_t>(c->names.size());
                c->names.push_back(NameOf(TrimBlanks(tok.text)));
                ++depth;
                break;
            case CEval::Token::Op:
                step.kind = CompiledStep::Op;
                step.op = tok.op;
                --depth;
                break;
            case CEval::Token::Neg:
                step.kind = CompiledStep::Neg;
                break;
        }
        c->depth = std::max(c->depth, depth);
        c->steps.push_back(step);
    }
    // The value stack holds at most 32767 values; deeper forms fail as they always did.
    if (c->depth > 32767) {
        c->names.clear();
        c->steps.clear();
        return c;
    }
    c->form = CompiledValue::Form::Arithmetic;
    // Draws, the time and item counts need the context, while the quick forms work from stored
    // variable pointers alone. With no names at all this is true, so "2*(3+4)" is quick as well.
    const bool all_vars =
        std::all_of(c->names.begin(), c->names.end(),
                    [](const CompiledName& n) { return n.kind == CompiledName::Var; });
    const std::vector<CompiledStep>& st = c->steps;
    // The shape of "gold-5": a variable, a number and an operator. "5-gold" has its operands the
    // other way round and takes the general steps.
    if (all_vars && st.size() == 3 && st[0].kind == CompiledStep::Name &&
        st[1].kind == CompiledStep::Number && st[2].kind == CompiledStep::Op) {
        c->quick = CompiledValue::Quick::VarOpNumber;
        c->quick_var = c->names[0].value;
        c->quick_number = st[1].number;
        c->quick_op = st[2].op;
    } else if (all_vars && static_cast<std::size_t>(c->depth) <= kQuickDepth) {
        c->quick = CompiledValue::Quick::Steps;
    }
    return c;
}

// Runs the steps on plain doubles and returns false when it cannot finish, leaving x alone. It
// reads variables and changes none, so the caller can then start again with the full evaluation.
// The names must all be variables and the depth at most kQuickDepth, since neither is checked
// here.
bool QuickSteps(const CompiledValue& c, double& x) {
    std::array<double, kQuickDepth> stack;
    std::size_t top = 0;
    for (const CompiledStep& step : c.steps) {
        switch (step.kind) {
            case CompiledStep::Number:
                stack[top++] = step.number;
                break;
            case CompiledStep::Name: {
                const QuestValue& v = *c.names[step.name].value;
                // A text operand needs the full evaluation, where values keep their kind.
                if (v.IsText()) return false;
                stack[top++] = ThroughText(v);
                break;
            }
            case CompiledStep::Neg:
                // Subtracting from 0 turns a zero into 0 and not -0, as Negate does.
                stack[top - 1] = 0.0 - stack[top - 1];
                break;
            case CompiledStep::Op:
                --top;
                if (!QuickStep(step.op, stack[top - 1], stack[top])) return false;
                break;
        }
    }
    x = top == 0 ? 0 : stack[top - 1];
    return true;
}

QuestValue ValueContext::Run(const CompiledValue& c) {
    // Tried first because it avoids building QuestValue objects for each step; when it declines,
    // the form decides below.
    if (double x; QuickNumber(c, x)) return QuickValue(c, x);
    switch (c.form) {
        case CompiledValue::Form::Literal:
            return c.literal;
        case CompiledValue::Form::Name: {
            QuestValue v = Read(c.names[0]);
            if (v.IsText()) {
                ReplaceAllNoCase(v.text(), "+qemspase+", " ");
                return v;
            }
            const double x = ThroughText(v);
            return x == 0 ? QuestValue::Int16(0) : QuestValue::Double(x);
        }
        case CompiledValue::Form::Condition:
            return QuestValue::Int16(EvalCondition(c.text) ? 1 : 0);
        case CompiledValue::Form::Plain:
            return RunText(c.text);
        case CompiledValue::Form::Arithmetic:
            break;
    }
    // Names are read as their values are needed, left to right; arithmetic changes no
    // variable, so only the random draws of names after a failing step need to be made up.
    constexpr std::size_t kLocal = 8;
    // Depths up to 8 need no allocation for the stack itself; deeper forms use a vector sized once
    // from the compiled depth, so the pointer stays good throughout.
    std::array<QuestValue, kLocal> local_stack;
    std::vector<QuestValue> more_stack;
    QuestValue* stack = local_stack.data();
    if (static_cast<std::size_t>(c.depth) > kLocal) {
        more_stack.resize(static_cast<std::size_t>(c.depth));
        stack = more_stack.data();
    }
    std::size_t top = 0;
    std::size_t read = 0;
    std::size_t text_bytes = 0;
    try {
        for (const CompiledStep& step : c.steps) {
            switch (step.kind) {
                case CompiledStep::Number:
                    stack[top++] = QuestValue::Double(step.number);
                    break;
                case CompiledStep::Name: {
                    QuestValue v = Read(c.names[step.name]);
                    // Names are stored in step order, so this is also the index of the first name
                    // not yet read.
                    read = step.name + 1;
                    if (v.IsText()) {
                        // Written as a subtraction because text_bytes does not pass the limit, so
                        // nothing can wrap. The limit is 64 MiB: after 60 MiB have been read, a
                        // text of 5 MiB fails the expression.
                        if (v.text().size() > kMaxExpressionTextBytes - text_bytes)
                            errors::OutOfMemory();
                        text_bytes += v.text().size();
                    }
                    stack[top++] = OperandOf(v);
                    break;
                }
                case CompiledStep::Neg:
                    stack[top - 1] = Negate(OperandAsNumber(stack[top - 1]));
                    break;
                case CompiledStep::Op:
                    // The right operand is now at top and the left one just below it, where the
                    // result goes. For "a-b" the left one is a.
                    --top;
                    stack[top - 1] = Combine(step.op, std::move(stack[top - 1]),
                                             std::move(stack[top]), decimal_separator_);
                    break;
            }
        }
    } catch (const std::exception&) {
        // A failed expression still makes the draws of the names it did not reach. In "a*b+RND" a
        // failure in a*b draws for RND here, so the random numbers that follow are the same as
        // after a success.
        for (std::size_t i = read; i < c.names.size(); ++i) {
            const auto kind = c.names[i].kind;
            if (kind == CompiledName::Rnd || kind == CompiledName::RndTimes) Read(c.names[i]);
        }
        throw;
    }
    // An expression without steps leaves nothing on the stack and counts as 0.
    if (top == 0) return QuestValue::Int16(0);
    QuestValue v = std::move(stack[top - 1]);
    if (v.IsText()) {
        ReplaceAllNoCase(v.text(), "+qemspase+", " ");
    } else if (v.number() == 0) {
        v = QuestValue::Int16(0);
    }
    return v;
}

// Finds the value of a name given as text. With call_flag set, function calls inside it are worked
// out first, and an outcome that reads as a number is the value; otherwise the expanded text is
// looked up as a name.
QuestValue ValueContext::ResolveName(std::string_view raw, bool call_flag) {
    std::string_view n = TrimBlanks(raw);
    // Declared out here because n may view it until the method returns.
    std::string expanded;
    if (call_flag) {
        expanded = ExpandFunctions(n);
        if (IsNumberText(expanded)) return QuestValue::Double(NumberOfText(expanded));
        n = expanded;
    }
    if (StartsWithNoCase(n, "RND")) {
        if (n.size() == 3) {
            float r;
            // The same rule as in Read: small draws that would print with an exponent are drawn
            // again.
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

// Replaces function calls in a name by the text of their results, one per pass, until none is
// left. It takes the leftmost function name and the last ')' of the text, so an outer call comes
// first and its argument goes to ValueOf, where nested calls are worked out in turn. For "abs(-5)"
// the argument is "-5" and the text becomes "5".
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
                // npos is the largest value, so a name that is absent does not win, and which
                // stays -1 when none is found.
                if (p < best) best = p, which = i;
            }
            if (which < 0) break;
            const std::size_t arg_start = best + kNames[which].size();
            const std::size_t q = t.rfind(')');
            // Also catches a ')' that stands only before the argument, where the length below
            // would wrap.
            if (q == std::string::npos || q < arg_start) errors::InvalidCall();
            const QuestValue arg = ValueOf(std::string_view(t).substr(arg_start, q - arg_start));
            QuestValue result;
            if (which == 1) {
                // Measures the text form, so a number counts its printed characters: len(120) is
                // 3. In Windows-1251 a byte is a character.
                result = QuestValue::Int32(static_cast<std::int32_t>(TextOf(arg).size()));
            } else {
                const double x = AsNumber(arg).number();
                double r = 0;
                switch (which) {
                    case 0:
                        r = std::fabs(x);
                        break;
                    case 2:
                        // Rounds towards minus infinity, so int(-2.5) is -3.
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
                        // The number of decimal places comes from the quest's own variable. With
                        // fp_prec at 1, 1.25 is scaled to 12.5, goes to the even 12 and gives 1.2.
                        // A negative setting fails, and one above 15 leaves x as it is.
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
                // Catches results outside the range of a double, such as a large x multiplied by
                // scale, before they are written as text.
                if (!std::isfinite(r)) errors::Overflow();
                result = QuestValue::Double(r);
            }
            t = t.substr(0, best) + NumberText(result) + t.substr(q + 1);
        }
    } catch (const std::exception&) {
        // A failure drops the replacements already made and returns the name as it came, which
        // ResolveName then looks up. A failing argument does not end here, as ValueOf reports it
        // and gives 0.
        return std::string(token);
    }
    return t;
}

std::string ValueContext::CompleteImageName(std::string_view name) const {
    // A dot anywhere in the name counts as an extension.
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
    // The range is tested after rounding, so 6.4 still selects ".jpg" and 6.6 keeps the bare name.
    // Halves go to the even index: 2.5 selects ".rle".
    if (r < 0 || r > 6) return std::string(name);
    return std::string(name) + kExtensions[static_cast<int>(r)];
}

// Splits a statement at its first '=', so "x=a=b" stores the result of the condition a=b in x. An
// operator just before the '=' makes a compound assignment, and "x++" is rewritten to "x+=1" and
// follows the same path.
std::unique_ptr<CompiledAssign> ValueContext::CompileAssign(std::string_view statement) {
    auto c = std::make_unique<CompiledAssign>();
    std::string s(statement);
    std::size_t eq = s.find('=');
    if (eq == std::string::npos) {
        // Done only when the statement has no '=', so a "++" inside an assigned value stays
        // untouched.
        ReplaceAll(s, "++", "+=1");
        eq = s.find('=');
    }
    if (eq == std::string::npos) {
        ReplaceAll(s, "--", "-=1");
        eq = s.find('=');
    }
    if (eq == std::string::npos) return c;
    c->assigns = true;
    // A view into s, which has to outlive it; the compiled form takes its own copy below.
    std::string_view name = TrimBlanks(std::string_view(s).substr(0, eq));
    c->value = std::move(*CompileValue(std::string_view(s).substr(eq + 1)));
    if (!name.empty()) {
        const char last = name.back();
        if (last == '+' || last == '-' || last == '*' || last == '/') {
            c->op = last;
            // Trimmed again because blanks may stand before the operator, as in "x += 1".
            name = TrimBlanks(name.substr(0, name.size() - 1));
        }
    }
    c->name = std::string(name);
    c->slot = vars_.Intern(name);
    c->effect = EffectOf(name);
    // Marks an assignment that is finished once the value is stored, with neither an operator nor
    // a side effect.
    c->plain = c->op == 0 && c->effect == AssignEffect::None;
    return c;
}

// Evaluates, combines, stores and then applies the side effect. A failing expression arrives as 0
// and is assigned, while a failure in combining is thrown and leaves the variable as it was.
void ValueContext::AssignInFull(const CompiledAssign& c) {
    if (!c.assigns) return;
    double x;
    QuestValue v = QuickNumber(c.value, x) ? QuickValue(c.value, x) : ValueOf(c.value);
    if (c.op != 0) {
        const QuestValue& old = vars_.Get(c.slot);
        // Only "+" with a text on both sides joins: "5" and "3" give "53". If one side is a
        // number, the text has to read as one, so "5" plus 3 gives 8.
        if (c.op == '+' && old.IsText() && v.IsText()) {
            CheckTextSize(old.text().size() + v.text().size());
            v = QuestValue::Text(old.text() + v.text());
        } else {
            v = Arith(c.op, AsNumber(old), AsNumber(v));
        }
    }
    // Stored before the effect, so the host already sees the new value when it is told. If the
    // effect throws, the variable keeps that value.
    vars_.Set(c.slot, v, c.name);
    ApplyEffect(c.effect, c.name, v);
}

void ValueContext::AssignStatement(std::string_view statement) {
    // Shares ownership with the cache, so the form outlives its entry if the cache is emptied
    // while Assign runs.
    std::shared_ptr<const CompiledAssign> c;
    // Long statements are compiled anew each time and kept out of the cache.
    if (statement.size() > kMaxCachedText) {
        c = CompileAssign(statement);
    } else {
        auto it = assign_cache_.find(statement);
        if (it == assign_cache_.end()) {
            std::unique_ptr<CompiledAssign> compiled = CompileAssign(statement);
            const std::size_t bytes = statement.size() + HeldBytes(*compiled);
            if (assign_cache_.size() >= kMaxCached ||
                assign_cache_bytes_ + bytes > kMaxCachedBytes) {
                assign_cache_.clear();
                assign_cache_bytes_ = 0;
            }
            it = assign_cache_.emplace(std::string(statement), std::move(compiled)).first;
            assign_cache_bytes_ += bytes;
        }
        c = it->second;
    }
    Assign(*c);
}

// Works out the effect from the name and applies it, without storing the value.
void ValueContext::OnAssign(std::string_view name, const QuestValue& value) {
    ApplyEffect(EffectOf(name), name, value);
}

void ValueContext::ApplyEffect(AssignEffect effect, std::string_view name,
                               const QuestValue& value) {
    switch (effect) {
        case AssignEffect::None:
            break;
        case AssignEffect::DosTextColour: {
            const double x = AsNumber(value).number();
            // Values outside 0 to 15 are ignored. Both bounds are whole, so rounding after the
            // test cannot leave the range; 7.5 selects colour 8.
            if (x >= 0 && x <= 15) {
                vars_.SetVar("Style_TextColor",
                             QuestValue::Int32(PaletteColour(static_cast<int>(RoundHalfEven(x)))));
                if (host_) host_->MarkStyleDirty();
            }
            break;
        }
        case AssignEffect::Style:
            if (host_) host_->MarkStyleDirty();
            break;
        case AssignEffect::Music:
            if (host_) host_->MusicUpdate();
            break;
        case AssignEffect::Inventory:
            // Only names that begin with "inv_" carry this effect, so cutting off four characters
            // leaves the item's name.
            InvSet(name.substr(4), value);
            break;
    }
}

// If adding fails, the exception skips the refresh, so neither urq_inv nor the displayed list
// changes.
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
    // The argument is taken whole as the item's name, with no count split off.
    inventory_.Kill(argument);
    InvRefresh();
}

void ValueContext::InvSet(std::string_view item, const QuestValue& value) {
    const double v = AsNumber(value).number();
    if (v == 0) {
        // Sets the count to -1, which makes Compact drop the item during the refresh.
        inventory_.Add(item, -1, true);
    } else {
        const std::int32_t n = RoundToInt32(v);
        // A value that is not 0 but rounds to it, such as 0.4, adds 0 without replacing, so the
        // count held stays as it was.
        inventory_.Add(item, n, n != 0);
    }
    InvRefresh();
}

QuestValue ValueContext::InvCount(std::string_view item) const {
    const std::int64_t c = inventory_.Find(item);
    // Find gives -1 for an item not held, which quests see as 0.
    return c < 0 ? QuestValue::Int16(0) : QuestValue::Int32(static_cast<std::int32_t>(c));
}

void ValueContext::InvRefresh() {
    // Compacting comes first, so that the rows and urq_inv cover only items with a count above 0.
    inventory_.Compact();
    std::vector<std::string> rows = inventory_.Rows(vars_, decimal_separator_);
    // The first row is the heading, so it is left out of the count; an empty inventory gives 0.
    vars_.SetVar("urq_inv", QuestValue::Integer(static_cast<double>(rows.size() - 1)));
    if (host_) host_->ShowInventory(rows);
}

}  // namespace tavrin
