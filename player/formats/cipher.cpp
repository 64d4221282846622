/*
 * Applies the substitution in one pass over a copy: with the constant 287, code 65 becomes 222,
 * and 222 becomes 65 again.
 */
#include "player/formats/cipher.h"

namespace tavrin::formats {

static_assert(kShifrThreshold > 13 && kShifrConstant > 255);

std::string ShifrText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const int code = static_cast<unsigned char>(c);
        if (code >= kShifrThreshold) c = static_cast<char>(kShifrConstant - code);
    }
    return out;
}

}  // namespace tavrin::formats
