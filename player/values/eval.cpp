/*
 * Evaluates arithmetic given as text in two passes: ToPostfix parses it into postfix tokens, then
 * Evaluate runs the tokens on a CStack. Compile shares the first pass but keeps names as tokens,
 * while Evaluate has the context resolve each name as the parser reaches it, so all lookups are
 * done before the first operator is applied. The parser's counters and call flag are members of
 * CEval that start afresh with each ToPostfix call. Syntax errors leave Evaluate as a QuestError
 * and make Compile return false.
 */
#include "player/values/eval.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "player/values/numbers.h"
#include "player/values/text.h"
#include "player/values/values.h"

namespace tavrin {

void CStack::Push(QuestValue v) {
    if (items_.size() >= 32767) errors::Overflow();  // the count is 16-bit
    if (items_.size() == items_.capacity()) items_.reserve(items_.size() + 10);
    items_.push_back(std::move(v));
}

QuestValue CStack::Pop() {
    if (items_.empty()) throw QuestError(errors::kPopEmpty, "Pop method invoked on empty stack");
    QuestValue v = std::move(items_.back());
    items_.pop_back();
    return v;
}

// The reference holds only until the next Push or Pop.
const QuestValue& CStack::GetPopValue() const {
    if (items_.empty())
        throw QuestError(errors::kPeekEmpty, "GetPopValue method invoked on empty stack");
    return items_.back();
}

namespace {

// What the parser has just read decides what may follow: a closed group counts as an Operand, and
// Unary means a sign still waiting for its operand.
enum class State { Start, Operand, Operator, Unary };

// Operands and operators of one expression; past this the expression fails, as its postfix
// and compiled forms take some hundred bytes each. No real expression comes near.
constexpr std::size_t kMaxTokens = 100'000;

bool IsLetter(unsigned char c) {
    const unsigned char u = UpperChar(c);
    return (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDF);
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool StartsName(unsigned char c) {
    switch (c) {
        case '_':
        case '!':
        case '[':
        case ']':
        case '{':
        case '}':
        case '@':
        case '"':
            return true;
        default:
            return IsLetter(c);
    }
}

// Blanks belong to a name, so "gold left+1" yields the name "gold left", and "a +1" yields "a "
// with its blank at the end.
bool ContinuesName(unsigned char c) {
    return StartsName(c) || IsDigit(c) || c == '(' || c == ')' || c == '`' || c == '.' ||
           c == ' ' || c == '?';
}

// Unary minus binds tighter than "^", so "-2^2" becomes 2 n 2 ^, which is 4. The 0 for "(" is
// below all operators, which keeps ToPostfix from popping past an open group.
int Precedence(char op) {
    switch (op) {
        case '+':
        case '-':
            return 1;
        case '*':
        case '/':
            return 2;
        case '^':
            return 3;
        case 'n':
            return 10;  // unary minus
        default:
            return 0;  // "("
    }
}

}  // namespace

// A number read back from its text form keeps only the digits that form shows.
double ThroughTextForm(const QuestValue& v) {
    const double x = v.number();
    char buf[64];
    // Leaves 7 significant digits for Single and 15 for other kinds, so 0.30000000000000004 comes
    // back as 0.3.
    std::snprintf(buf, sizeof buf, "%.*E", v.kind() == QuestValue::Kind::Single ? 6 : 14, x);
    return std::strtod(buf, nullptr);
}

// Stricter than the parser's own names: no brackets, blanks or dots, so "x1" passes while "x.1"
// and "1x" do not.
bool IsPlainName(std::string_view t) {
    if (t.empty()) return false;
    const auto c0 = static_cast<unsigned char>(t[0]);
    if (!(c0 == '_' || IsLetter(c0))) return false;
    for (char ch : t) {
        const auto c = static_cast<unsigned char>(ch);
        if (!(c == '_' || IsDigit(c) || IsLetter(c))) return false;
    }
    return true;
}

// Does not return, which the parser relies on after each check; columns count from 1.
void CEval::Fail(const char* message, std::size_t column) {
    error_text_ = message;
    throw QuestError(errors::kSyntax, error_text_ + " : Column " + std::to_string(column));
}

// Returns the index just past the name. Inside parentheses everything is taken up to the matching
// ")", operators too, so in "f(a+b)*2" the name is "f(a+b)".
std::size_t CEval::ReadName(std::string_view t, std::size_t j, int depth) {
    name_depth_ = 0;
    std::size_t k = j + 1;
    for (; k < t.size(); ++k) {
        const auto c = static_cast<unsigned char>(t[k]);
        if (name_depth_ == 0) {
            // A ")" closing an outer parenthesis ends the name.
            if (c == ')' && depth > 0) break;
            if (!ContinuesName(c)) break;
            if (c == '(') {
                name_depth_ = 1;
                call_flag_ = true;
            }
        } else if (c == ')') {
            --name_depth_;
        } else if (c == '(') {
            ++name_depth_;
        }
    }
    return k;
}

QuestValue OperandOf(const QuestValue& v) {
    if (!v.IsText()) return QuestValue::Double(ThroughText(v));
    QuestValue t = v;
    // Blanks travel as the marker; only visible when the text holds it already.
    if (FindNoCase(t.text(), "qemspase") != std::string::npos) {
        ReplaceAll(t.text(), " ", "+qemspase+");
    }
    return t;
}

void CEval::EmitValue(const QuestValue& v, std::vector<Token>& out) {
    // Each text is checked before it is added, so the total stays within the limit and the
    // subtraction cannot drop below zero.
    if (v.IsText() && v.text().size() > kMaxExpressionTextBytes - text_bytes_) errors::OutOfMemory();
    if (v.IsText()) text_bytes_ += v.text().size();
    QuestValue operand = OperandOf(v);
    Token tok;
    if (operand.IsText()) {
        tok.kind = Token::Text;
        tok.text = std::move(operand.text());
    } else {
        tok.number = operand.number();
    }
    out.push_back(std::move(tok));
}

// Operators wait in `ops` until one that binds no tighter arrives or the group ends: "1+2*3" comes
// out as 1 2 3 * +, and "(1+2)*3" as 1 2 + 3 *.
void CEval::ToPostfix(std::string_view t, std::vector<Token>& out) {
    name_depth_ = 0;
    call_flag_ = false;
    text_bytes_ = 0;
    State state = State::Start;
    int depth = 0;
    std::string ops;  // operator stack; 'n' is unary minus
    auto emit_op = [&](char op) {
        Token tok;
        tok.kind = op == 'n' ? Token::Neg : Token::Op;
        tok.op = op;
        out.push_back(std::move(tok));
    };
    std::size_t j = 0;
    const std::size_t n = t.size();
    while (j < n) {
        if (out.size() > kMaxTokens) errors::OutOfMemory();
        const auto c = static_cast<unsigned char>(t[j]);
        const std::size_t column = j + 1;
        if (c == '(') {
            if (state == State::Operand) Fail("Operator expected", column);
            ops.push_back('(');
            ++depth;
            // A sign may follow the new parenthesis, so "-(-1)" parses; left at Unary, the second
            // sign would fail.
            if (state == State::Unary) state = State::Operator;
            ++j;
        } else if (c == ')') {
            if (state != State::Operand) Fail("Operand expected", column);
            if (depth == 0) Fail("Closing parenthesis without matching open parenthesis", column);
            // Emits the group's operators down to its "(", which is then dropped. The state stays
            // Operand, so the finished group acts as a single operand.
            while (!ops.empty() && ops.back() != '(') {
                emit_op(ops.back());
                ops.pop_back();
            }
            if (!ops.empty()) ops.pop_back();
            --depth;
            ++j;
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^') {
            if (state == State::Operand) {
                const int p = Precedence(static_cast<char>(c));
                // Popping on equal precedence makes operators group from the left: "8-3-2" is
                // (8-3)-2 = 3, and "2^3^2" is (2^3)^2 = 64.
                while (!ops.empty() && Precedence(ops.back()) >= p) {
                    emit_op(ops.back());
                    ops.pop_back();
                }
                ops.push_back(static_cast<char>(c));
                state = State::Operator;
            } else if (state == State::Unary || (c != '-' && c != '+')) {
                Fail("Operand expected", column);
            } else {
                // Unary plus emits nothing but still sets Unary, so "2--1" gives 3 while "--1" and
                // "+-1" fail.
                if (c == '-') ops.push_back('n');
                state = State::Unary;
            }
            ++j;
        } else if (IsDigit(c) || c == '.' || c == ',') {
            if (state == State::Operand) Fail("Operator expected", column);
            std::size_t k = j;
            int separators = 0;
            while (k < n &&
                   (IsDigit(static_cast<unsigned char>(t[k])) || t[k] == '.' || t[k] == ',')) {
                if ((t[k] == '.' || t[k] == ',') && ++separators > 1)
                    Fail("Operand contains multiple decimal points", k + 1);
                ++k;
            }
            if (k == j + 1 && separators == 1) Fail("Invalid operand", column);
            Token tok;
            tok.kind = Token::Number;
            tok.number = NumberOfText(t.substr(j, k - j));
            out.push_back(std::move(tok));
            state = State::Operand;
            j = k;
        } else if (c <= ' ') {
            ++j;
        } else {
            if (state == State::Operand) Fail("Operator expected", column);
            if (!StartsName(c)) Fail("Unexpected character encountered", column);
            const std::size_t k = ReadName(t, j, depth);
            if (compiling_) {
                if (call_flag_) throw QuestError(errors::kInvalidCall, "function call");
                Token tok;
                tok.kind = Token::Name;
                tok.text = std::string(t.substr(j, k - j));
                out.push_back(std::move(tok));
            } else {
                EmitValue(ctx_.ResolveName(t.substr(j, k - j), call_flag_), out);
            }
            state = State::Operand;
            j = k;
        }
    }
    if (state == State::Operator || state == State::Unary) Fail("Operand expected", n + 1);
    if (depth > 0) Fail("Closing parenthesis expected", n + 1);
    while (!ops.empty()) {
        emit_op(ops.back());
        ops.pop_back();
    }
}

namespace {
bool IsOperandNumber(const QuestValue& v) {
    return v.IsNumber() ||
           (v.text().find(' ') == std::string::npos && IsNumberText(v.text()));
}
}  // namespace

// Text with a blank in it is refused even where its digits would read as a number.
QuestValue OperandAsNumber(const QuestValue& v) {
    if (v.IsText() && v.text().find(' ') != std::string::npos) errors::TypeMismatch();
    return AsNumber(v);
}

// Only "+" can join: two texts join even when both read as numbers, so "1"+"2" is "12", while
// 1+"2" adds to 3 and 1+"a" gives "1a".
QuestValue Combine(char op, QuestValue a, QuestValue b, char sep) {
    if (op != '+') return Arith(op, OperandAsNumber(a), OperandAsNumber(b));
    const bool a_num = IsOperandNumber(a);
    const bool b_num = IsOperandNumber(b);
    if (!a_num || !b_num || (a.IsText() && b.IsText())) {
        if (a.IsText() && b.IsText()) CheckTextSize(a.text().size() + b.text().size());
        std::string joined = TextOf(a, sep);
        joined += TextOf(b, sep);
        return QuestValue::Text(std::move(joined));
    }
    return Arith('+', AsNumber(a), AsNumber(b));
}

// On false, `out` may hold the tokens read before the error and must not be used. The flag is
// cleared after a syntax error too, or a later Evaluate would take names as plain text.
bool CEval::Compile(std::string_view expression, std::vector<Token>& out) {
    compiling_ = true;
    try {
        ToPostfix(expression, out);
    } catch (const QuestError&) {
        compiling_ = false;
        return false;
    }
    compiling_ = false;
    return true;
}

QuestValue CEval::Evaluate(std::string_view expression) {
    std::vector<Token> postfix;
    postfix.reserve(8);
    ToPostfix(expression, postfix);
    CStack stack;
    const char sep = ctx_.decimal_separator();
    for (Token& tok : postfix) {
        switch (tok.kind) {
            case Token::Number:
                stack.Push(QuestValue::Double(tok.number));
                break;
            case Token::Text:
            case Token::Name:
                stack.Push(QuestValue::Text(std::move(tok.text)));
                break;
            case Token::Neg:
                stack.Push(Negate(OperandAsNumber(stack.Pop())));
                break;
            case Token::Op: {
                // The right operand is on top, so it is popped first; the other way round "5-3"
                // would give -2.
                QuestValue b = stack.Pop();
                QuestValue a = stack.Pop();
                stack.Push(Combine(tok.op, std::move(a), std::move(b), sep));
                break;
            }
        }
    }
    // Reached when the text is empty or blank, which the parser accepts without emitting a token.
    if (stack.StackSize() == 0) return QuestValue::Int16(0);
    return stack.Pop();
}

}  // namespace tavrin
