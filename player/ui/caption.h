#pragma once
// The player's name as its window caption and its About box show it. It stays as it is
// whatever the package's version number says.

namespace tavrin::ui {

inline constexpr char kPlayerCaption[] = "Tavrin 1.27 beta 2";

}  // namespace tavrin::ui
