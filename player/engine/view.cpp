/*
 * Gives the interface its default bodies: a wait that ignores non-positive times, and errors shown
 * as critical message boxes.
 */
#include "player/engine/view.h"

#include <chrono>
#include <thread>

#include "player/values/text.h"

namespace tavrin {

void PlayerView::Sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void PlayerView::ShowError(std::string_view message) {
    ShowMessage(message, msgbox::kCritical, W("Таврин"));
}

}  // namespace tavrin
