/*
 * Reads numbers out of quest texts and writes quest values back as text. IsNumberText is the
 * strict test of a whole text, NumberOfText the lenient reader of a leading number, and AsNumber
 * lets a text into the second only when it passes the first. In the other direction NumberText
 * picks plain digits or FloatText by the value's kind. strtod and snprintf work here with '.' as
 * the radix, which the process's numeric locale must keep; SystemDecimalSeparator reads the user's
 * setting from a locale object of its own.
 */
#include "player/values/numbers.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "player/values/text.h"

namespace tavrin {

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

bool IsNumberText(std::string_view t) {
    // Only spaces are trimmed, so a tab or line break at either end makes the text no number,
    // though NumberOfText skips both.
    t = TrimBlanks(t);
    std::size_t i = 0, n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    int digits = 0, points = 0;
    for (; i < n; ++i) {
        if (IsDigit(t[i])) {
            ++digits;
        } else if (t[i] == '.' || t[i] == ',') {
            if (++points > 1) return false;
        } else {
            break;
        }
    }
    // A sign or a point alone is not a number, and neither is an empty text.
    if (digits == 0) return false;
    if (i < n && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        int exp_digits = 0;
        while (i < n && IsDigit(t[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == n;
}

double NumberOfText(std::string_view t) {
    // Blanks and tabs anywhere inside are skipped.
    char buf[400];
    std::size_t len = 0;
    std::size_t i = 0, n = t.size();
    auto skip = [&] {
        while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    };
    auto put = [&](char c) {
        if (len + 1 < sizeof buf) buf[len++] = c;
    };
    skip();
    if (i < n && (t[i] == '+' || t[i] == '-')) put(t[i++]);
    bool point = false;
    int digits = 0;
    for (;; ++i) {
        skip();
        if (i >= n) break;
        char c = t[i];
        if (IsDigit(c)) {
            put(c);
            ++digits;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
            // A comma becomes the '.' that strtod expects. A second point ends the number, so
            // "1.2.3" reads as 1.2.
            put('.');
        } else {
            break;
        }
    }
    if (digits == 0) return 0;
    skip();
    if (i < n && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        std::size_t save_i = i, save_len = len;
        ++i;
        put('e');
        skip();
        if (i < n && (t[i] == '+' || t[i] == '-')) put(t[i++]);
        int exp_digits = 0;
        for (;; ++i) {
            skip();
            if (i >= n || !IsDigit(t[i])) break;
            put(t[i]);
            ++exp_digits;
        }
        // An exponent letter without digits after it is taken back, so "5e" and "5days" both read
        // as 5.
        if (exp_digits == 0) i = save_i, len = save_len;
    }
    buf[len] = 0;
    double v = std::strtod(buf, nullptr);
    // A number too large for a double, such as "1E999", reads as 0, so callers get a finite value.
    if (!std::isfinite(v)) return 0;
    return v;
}

namespace {

std::string FloatText(double x, int digits, char sep) {
    if (x == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", digits - 1, x);
    // buf: [-]d.ddddE[+-]xx
    std::string s(buf);
    std::size_t e = s.find('E');
    int exp = std::atoi(s.c_str() + e + 1);
    std::string mant = s.substr(0, e);
    bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string ds;  // significant digits without the point
    for (char c : mant) {
        if (c != '.') ds += c;
    }
    while (ds.size() > 1 && ds.back() == '0') ds.pop_back();
    std::string out = neg ? "-" : "";
    // With 7 digits 10000000 has exponent 7 and prints as "1E+07". At the small end 0.0001 stays
    // plain and 0.00001 becomes "1E-05".
    if (exp >= digits || exp < -4) {
        out += ds[0];
        if (ds.size() > 1) {
            out += sep;
            out.append(ds, 1, std::string::npos);
        }
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        out += eb;
    } else if (exp < 0) {
        out += '0';
        out += sep;
        out.append(static_cast<std::size_t>(-exp - 1), '0');
        out += ds;
    } else {
        const std::size_t int_len = static_cast<std::size_t>(exp) + 1;
        if (ds.size() <= int_len) {
            out += ds;
            // Zeros stripped from the end of the digits come back here: 1200 is held as "12" with
            // an integer part of four places.
            out.append(int_len - ds.size(), '0');
        } else {
            // For 1234.5 the digits are 12345 and exp is 3, so four go before the separator and
            // the 5 after it.
            out.append(ds, 0, int_len);
            out += sep;
            out.append(ds, int_len, std::string::npos);
        }
    }
    return out;
}

}  // namespace

namespace {

std::string WholeText(std::int64_t n) {
    // The smallest 64-bit integer takes 20 characters with its sign, so to_chars has room for each
    // value.
    char buf[24];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string NumberText(const QuestValue& v, char sep) {
    switch (v.kind()) {
        case QuestValue::Kind::Int16:
        case QuestValue::Kind::Int32:
            return WholeText(static_cast<std::int64_t>(v.number()));
        case QuestValue::Kind::Single:
            return FloatText(static_cast<float>(v.number()), 7, sep);
        case QuestValue::Kind::Double: {
            const double x = v.number();
            // Whole numbers below 1E15 print as plain digits, -0 as "0"; the common case.
            if (x > -1e15 && x < 1e15 && static_cast<double>(static_cast<std::int64_t>(x)) == x)
                return WholeText(static_cast<std::int64_t>(x));
            return FloatText(x, 15, sep);
        }
        case QuestValue::Kind::Text:
            return v.text();
    }
    return "0";
}

std::string TextOf(const QuestValue& v, char sep) {
    return v.IsText() ? v.text() : NumberText(v, sep);
}

QuestValue AsNumber(const QuestValue& v) {
    if (!v.IsText()) return v;
    // The strict test comes first because NumberOfText would read "12abc" as 12 and "abc" as 0
    // without complaint.
    if (!IsNumberText(v.text())) errors::TypeMismatch();
    return QuestValue::Double(NumberOfText(v.text()));
}

char SystemDecimalSeparator() {
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    char sep = (radix && (radix[0] == ',' || radix[0] == '.')) ? radix[0] : '.';
    // radix points into the locale's data, so its character is copied out before the locale is
    // freed.
    freelocale(loc);
    return sep;
}

}  // namespace tavrin
