// The Lua library that runs before every game: the error handler and the font table.
#pragma once

#include <string_view>

namespace orvane {

extern const std::string_view kPrelude;

}  // namespace orvane
