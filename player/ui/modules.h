#pragma once
// Parts of the player that live in modules of their own, the browser engine and the audio
// library, so that the player starts without them: a module is loaded when a quest first
// needs it, from beside the program as installed, or else from the build.

#include <QFunctionPointer>

namespace tavrin::ui {

// The entry of the module (its name without the suffix), or nullptr when it cannot be
// loaded; the module stays loaded.
QFunctionPointer ModuleEntry(const char* module, const char* entry);

}  // namespace tavrin::ui
