#pragma once
// What a user sees of a message box or a window frame, as the test drivers of every backend
// report it. Plain data, no platform types.

#include <string>

namespace tk {

struct ShownMessageBox {
    std::string text;     // GBK
    std::string caption;  // GBK
    int buttons = 0;      // 1 for OK alone, 2 for OK and Cancel
    bool exclamation = false;
};

// What a window tells the window manager and the taskbar about itself.
struct WindowFrameSeen {
    std::string caption;  // GBK
    // Windows sizes a window by its outer size (the client area then follows the system's
    // frame metrics); the other backends give the layout's client area.
    bool sizedByOuterSize = false;
    int width = 0;
    int height = 0;
    bool resizable = true;
    bool maximiseButton = true;
    bool minimiseButton = false;
    bool closeButton = false;
    bool inTaskbar = false;
    bool hasIcon = false;
};

}  // namespace tk
