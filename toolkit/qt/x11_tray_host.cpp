#include "toolkit/qt/x11_tray_host.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <string>

// After Qt: Xlib defines macros (Bool, Status) that Qt's headers use as names.
#include <X11/Xlib.h>

#include "toolkit/qt/x11_connection.h"

namespace tk::qt {

void X11TrayHostWatch::DisplayCloser::operator()(_XDisplay* display) const {
    XCloseDisplay(display);
}

X11TrayHostWatch::X11TrayHostWatch(std::function<void()> appeared)
    : appeared_(std::move(appeared)) {
    // A connection of our own: Qt's event filter does not see the root window's messages.
    display_.reset(OpenConnectionToQtDisplay());
    if (!display_) return;
    Display* display = display_.get();
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    selection_ = XInternAtom(display, name.c_str(), False);
    manager_ = XInternAtom(display, "MANAGER", False);
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
    XFlush(display);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
}

X11TrayHostWatch::~X11TrayHostWatch() = default;

void X11TrayHostWatch::OnReadable() {
    Display* display = display_.get();
    bool appeared = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == manager_ &&
            static_cast<unsigned long>(event.xclient.data.l[1]) == selection_) {
            appeared = true;
        }
    }
    if (appeared && appeared_) appeared_();
}

}  // namespace tk::qt
