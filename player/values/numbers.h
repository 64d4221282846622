#pragma once
// Numbers and their text forms.

#include <string>
#include <string_view>

#include "player/values/quest_value.h"

namespace tavrin {

// "12", "-3", "1.5", "1,5", ".5", "5.", "1E3"; blanks at both ends allowed.
bool IsNumberText(std::string_view t);
// The leading number of the text ("12abc" is 12, "abc" is 0, "1 2" is 12).
double NumberOfText(std::string_view t);
// Text form: integers as digits; doubles with up to 15 significant digits,
// singles with up to 7; exponent form for very large and small magnitudes.
std::string NumberText(const QuestValue& v, char decimal_separator);
// The text form of a value: a text as it stands, a number by NumberText.
std::string TextOf(const QuestValue& v, char decimal_separator);
// A value taken as a number: texts that read as numbers count as those numbers.
// Any other text throws the type-mismatch error.
QuestValue AsNumber(const QuestValue& v);

// The decimal separator of the user's locale ("," for Russian).
char SystemDecimalSeparator();

}  // namespace tavrin
