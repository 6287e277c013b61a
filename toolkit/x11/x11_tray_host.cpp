#include "toolkit/x11/x11_tray_host.h"

#include <string>

#include "toolkit/x11/x11_connection.h"
// After Qt: Xlib defines macros (Bool, Status) that Qt's headers use as names.
#include <X11/Xlib.h>

namespace tk::qt {

X11TrayHostWatch::X11TrayHostWatch(X11Connection& connection, std::function<void()> appeared)
    : connection_(connection), appeared_(std::move(appeared)) {
    // Qt's event filter does not see the root window's messages: they come on our connection.
    Display* display = connection_.Display();
    if (!display) return;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    selection_ = XInternAtom(display, name.c_str(), False);
    manager_ = XInternAtom(display, "MANAGER", False);
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
    XFlush(display);
    listener_ = connection_.Listen([this](XEvent& event) {
        if (event.type == ClientMessage && event.xclient.message_type == manager_ &&
            static_cast<unsigned long>(event.xclient.data.l[1]) == selection_ && appeared_) {
            appeared_();
        }
    });
}

X11TrayHostWatch::~X11TrayHostWatch() {
    if (listener_ != 0) connection_.Forget(listener_);
}

}  // namespace tk::qt
