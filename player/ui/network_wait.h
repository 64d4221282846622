#pragma once
// A network include waits on the server while the window keeps handling its events;
// Escape pressed meanwhile cancels the download.

#include <functional>

namespace tavrin::ui {

// Runs `process_events`; false when Escape was pressed while it ran (the key goes no
// further).
bool PumpWhileNetworkWaits(const std::function<void()>& process_events);

}  // namespace tavrin::ui
