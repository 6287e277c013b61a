#include "toolkit/x11/x11_display_check.h"

#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace tk::qt {
namespace {

// How long a server that is resetting (its last client just left) may refuse connections;
// a display with no server behind it is reported after this long.
constexpr auto kResetAllowance = std::chrono::milliseconds(1500);
constexpr auto kRetryInterval = std::chrono::milliseconds(50);

Display* OpenDisplay(const char* name) {
    const auto deadline = std::chrono::steady_clock::now() + kResetAllowance;
    for (;;) {
        if (Display* display = XOpenDisplay(name)) return display;
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(kRetryInterval);
    }
}

}  // namespace

XDisplayCheck::XDisplayCheck() {
    const char* platform = getenv("QT_QPA_PLATFORM");
    if (platform && platform[0] && std::string_view(platform).substr(0, 3) != "xcb") {
        reachable_ = true;
        return;
    }
    const char* name = getenv("DISPLAY");
    if (name && name[0]) display_ = OpenDisplay(name);
    reachable_ = display_ != nullptr;
    if (reachable_) return;
    std::string why = name && name[0] ? "cannot open DISPLAY=\"" + std::string(name) + "\""
                                      : std::string("DISPLAY is not set");
    fprintf(stderr,
            "no X display: set DISPLAY to a running X server's display or run qingwu in an X11 "
            "session (%s)\n",
            why.c_str());
}

XDisplayCheck::~XDisplayCheck() {
    if (display_) XCloseDisplay(display_);
}

}  // namespace tk::qt
