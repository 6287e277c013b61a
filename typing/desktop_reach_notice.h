#pragma once
// What the player is told of a Wayland desktop: where the digit hotkeys are seen and which
// windows the typed keys reach.

#include <string>

struct AppContext;

// The message shown once at start; empty on Windows and on an X desktop.
std::string DesktopReachNotice(AppContext& app);
// The lines the notification icon's tip adds, each ending in a newline; empty where the
// notice is.
std::string DesktopReachTipLines(AppContext& app);
