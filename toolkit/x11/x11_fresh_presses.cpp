#include "toolkit/x11/x11_fresh_presses.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace tk::qt {

X11FreshPresses::X11FreshPresses(Display* display) : display_(display) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return;
    int major = 2, minor = 0;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2) return;
    unsigned char mask[XIMaskLen(XI_RawKeyPress)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XIEventMask selection{XIAllMasterDevices, sizeof mask, mask};
    if (XISelectEvents(display, DefaultRootWindow(display), &selection, 1) != Success) return;
    opcode_ = opcode;
}

bool X11FreshPresses::Take(XEvent& event) {
    if (opcode_ < 0 || event.type != GenericEvent || event.xcookie.extension != opcode_) {
        return false;
    }
    if (XGetEventData(display_, &event.xcookie)) {
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        if (raw->evtype == XI_RawKeyPress && raw->detail >= 0 && raw->detail < 256) {
            pressed_[raw->detail] = true;
        }
        XFreeEventData(display_, &event.xcookie);
    }
    return true;
}

bool X11FreshPresses::TakeFresh(unsigned keycode) {
    if (opcode_ < 0) return true;
    if (keycode >= pressed_.size() || !pressed_[keycode]) return false;
    pressed_[keycode] = false;
    return true;
}

}  // namespace tk::qt
