#include "toolkit/qt/x11_display_check.h"

#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <string_view>

namespace tk::qt {

bool XDisplayReachable() {
    const char* platform = getenv("QT_QPA_PLATFORM");
    if (platform && platform[0] && std::string_view(platform).substr(0, 3) != "xcb") return true;
    const char* name = getenv("DISPLAY");
    if (name && name[0]) {
        if (Display* display = XOpenDisplay(name)) {
            XCloseDisplay(display);
            return true;
        }
    }
    std::string why = name && name[0] ? "cannot open DISPLAY=\"" + std::string(name) + "\""
                                      : std::string("DISPLAY is not set");
    fprintf(stderr,
            "no X display: set DISPLAY to a running X server's display or run qingwu in an X11 "
            "session (%s)\n",
            why.c_str());
    return false;
}

}  // namespace tk::qt
