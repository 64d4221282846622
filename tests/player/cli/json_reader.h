/*
 * Parses one complete JSON text into a tree of Json values and throws std::runtime_error where the
 * text breaks the grammar. Parse starts a recursive descent in which Value looks at the next
 * character, then reads a word itself or turns to String, Number or nested calls of itself, all
 * moving one shared offset forward. The finished tree owns its text, so it outlives the input.
 * Tests walk it with typed accessors that throw on a value of another type, so an unexpected shape
 * ends the test instead of passing unnoticed.
 */
#pragma once
// A strict reader of one JSON text, so that the tests check the transcript is valid JSON.

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrin::testing {

struct Json {
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;  // in written order
    // Arrays and objects sit behind shared_ptr, so a copied Json shares its elements with the
    // original.
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>,
                 std::shared_ptr<Object>>
        v;

    bool is_number() const { return std::holds_alternative<double>(v); }
    bool is_string() const { return std::holds_alternative<std::string>(v); }
    bool is_object() const { return std::holds_alternative<std::shared_ptr<Object>>(v); }
    // Throws std::bad_variant_access when the value has another type, as str, array and object
    // also do; has is the accessor that answers false instead.
    double number() const { return std::get<double>(v); }
    const std::string& str() const { return std::get<std::string>(v); }
    const Array& array() const { return *std::get<std::shared_ptr<Array>>(v); }
    const Object& object() const { return *std::get<std::shared_ptr<Object>>(v); }
    bool has(std::string_view key) const {
        if (!is_object()) return false;
        for (const auto& [k, value] : object()) {
            if (k == key) return true;
        }
        return false;
    }
    // Searches in written order, so with a duplicate key the first one wins.
    const Json& operator[](std::string_view key) const {
        for (const auto& [k, value] : object()) {
            if (k == key) return value;
        }
        throw std::runtime_error("no key " + std::string(key));
    }
    std::vector<std::string> strings() const {
        std::vector<std::string> out;
        for (const Json& j : array()) out.push_back(j.str());
        return out;
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& [k, value] : object()) out.push_back(k);
        return out;
    }
};

class JsonReader {
  public:
    // Blanks may follow the value but nothing else: for "1 2" the number ends at offset 1, Blank
    // moves to 2, and the text fails there as trailing.
    static Json Parse(std::string_view text) {
        JsonReader r(text);
        Json j = r.Value();
        r.Blank();
        if (r.i_ != text.size()) r.Fail("trailing text");
        return j;
    }

  private:
    // Keeps a view, not a copy, so the text must outlive the reader; Parse uses the reader up
    // before it returns.
    explicit JsonReader(std::string_view t) : t_(t) {}
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at " + std::to_string(i_) + " in " +
                                 std::string(t_));
    }
    void Blank() {
        while (i_ < t_.size() &&
               (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
            ++i_;
    }
    // Blanks are skipped even when the character does not match, so after a false result the
    // offset already stands on the next token.
    bool Eat(char c) {
        Blank();
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Eat(c)) Fail(std::string("expected ") + c);
    }
    Json Value() {
        Blank();
        if (i_ >= t_.size()) Fail("end of text");
        const char c = t_[i_];
        if (c == '{') {
            ++i_;
            auto obj = std::make_shared<Json::Object>();
            if (!Eat('}')) {
                do {
                    // String tests for the quote at once and skips nothing, so the blanks before a
                    // key must go first. A key must follow each comma, so {"a":1,} fails here.
                    Blank();
                    std::string key = String();
                    Expect(':');
                    // std::move is only a cast here: the pair is built after Value returns, so the
                    // key is still whole while the nested value is read.
                    obj->emplace_back(std::move(key), Value());
                } while (Eat(','));
                Expect('}');
            }
            return Json{obj};
        }
        if (c == '[') {
            ++i_;
            auto arr = std::make_shared<Json::Array>();
            if (!Eat(']')) {
                do arr->push_back(Value());
                while (Eat(','));
                Expect(']');
            }
            return Json{arr};
        }
        if (c == '"') return Json{String()};
        // A word is matched as a prefix. In "truex" the value true is taken and the x is left for
        // the caller, which rejects it.
        for (const auto& [word, value] :
             {std::pair{"true", Json{true}}, std::pair{"false", Json{false}},
              std::pair{"null", Json{nullptr}}}) {
            if (t_.substr(i_).starts_with(word)) {
                i_ += std::string_view(word).size();
                return value;
            }
        }
        return Json{Number()};
    }
    // Relies on Value having checked that a character is left. What starts no other value ends up
    // here too, so [1,] fails with "digits expected" at the bracket.
    double Number() {
        const std::size_t start = i_;
        auto digits = [this] {
            const std::size_t from = i_;
            while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
            if (i_ == from) Fail("digits expected");
        };
        if (t_[i_] == '-') ++i_;
        // A leading zero stands alone: "01" reads as 0 and leaves the 1 behind, which the caller
        // then rejects.
        if (i_ < t_.size() && t_[i_] == '0') {
            ++i_;
        } else {
            digits();
        }
        if (i_ < t_.size() && t_[i_] == '.') ++i_, digits();
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            digits();
        }
        // strtod needs a terminated string, hence the copy of the slice. A number too large for a
        // double becomes infinity and does not fail.
        return std::strtod(std::string(t_.substr(start, i_ - start)).c_str(), nullptr);
    }
    std::string String() {
        if (i_ >= t_.size() || t_[i_] != '"') Fail("string expected");
        ++i_;
        std::string out;
        for (;;) {
            if (i_ >= t_.size()) Fail("unterminated string");
            // The unsigned type keeps UTF-8 bytes of 0x80 and above from turning negative and
            // failing the control character test below.
            const auto c = static_cast<unsigned char>(t_[i_++]);
            if (c == '"') return out;
            if (c < 0x20) Fail("raw control character");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (i_ >= t_.size()) Fail("bad escape");
            const char e = t_[i_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (i_ + 4 > t_.size()) Fail("bad \\u");
                    const unsigned long cp = std::stoul(std::string(t_.substr(i_, 4)), nullptr, 16);
                    i_ += 4;
                    // Writes the code unit as one to three UTF-8 bytes. For 0416 the two-byte
                    // branch gives 0xC0 | 0x10 = 0xD0 and 0x80 | 0x16 = 0x96, the letter Ж.
                    if (cp < 0x80) {
                        out += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | (cp >> 6));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (cp >> 12));
                        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default:
                    Fail("bad escape");
            }
        }
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

}  // namespace tavrin::testing
