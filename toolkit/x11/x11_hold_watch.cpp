#include "toolkit/x11/x11_hold_watch.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>
#include <cstdlib>
#include <vector>

#include "toolkit/x11/x11_connection.h"
#include "toolkit/x11/x11_own_focus.h"

// After Qt: Xlib defines macros (Bool, Status) that Qt's headers use as names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace tk::qt {

namespace {

std::vector<::Window> OwnWindows() {
    std::vector<::Window> own;
    for (QWindow* window : QGuiApplication::allWindows()) {
        // winId() would create a native window for one that has none yet.
        if (window->handle()) own.push_back(window->winId());
    }
    return own;
}

// The window's parent, or None at the root (or when the window has gone).
::Window ParentOf(Display* display, ::Window window) {
    ::Window root = None, parent = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return None;
    XData<::Window> owned(children);
    return parent == root ? None : parent;
}

void Select(Display* display, bool watching) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (watching) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawButtonPress);
    }
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
}

}  // namespace

X11HoldWatch::X11HoldWatch() = default;

X11HoldWatch::~X11HoldWatch() = default;

int X11HoldWatch::Start() {
    if (!opened_) {
        opened_ = true;
        display_ = OpenConnectionToQtDisplay();
        int event = 0, error = 0, major = 2, minor = 0;
        if (display_ &&
            (!XQueryExtension(display_.get(), "XInputExtension", &inputOpcode_, &event, &error) ||
             XIQueryVersion(display_.get(), &major, &minor) != Success)) {
            display_.reset();
        }
        if (!display_) return -1;
        escapeKeycode_ = XKeysymToKeycode(display_.get(), XK_Escape);
        idle_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_.get()),
                                                  QSocketNotifier::Read);
        QObject::connect(idle_.get(), &QSocketNotifier::activated, [this] { Drop(); });
    }
    if (!display_) return -1;
    idle_->setEnabled(false);
    // What came after the last hold belongs to it (its input was handled by a pass since):
    // dropped here, within the hold's own time, not after it, where it would make the release
    // late.
    XSync(display_.get(), True);
    Select(display_.get(), true);
    XFlush(display_.get());
    return ConnectionNumber(display_.get());
}

bool X11HoldWatch::PlayerTurned() {
    if (!display_) return false;
    bool turned = false;
    while (!turned && XPending(display_.get()) > 0) {
        XEvent event;
        XNextEvent(display_.get(), &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != inputOpcode_ ||
            !XGetEventData(display_.get(), cookie)) {
            continue;
        }
        if (cookie->evtype == XI_RawKeyPress) {
            auto* raw = static_cast<XIRawEvent*>(cookie->data);
            turned = static_cast<unsigned>(raw->detail) == escapeKeycode_ &&
                     OwnWindowWithInputFocus(display_.get()) != nullptr;
        } else if (cookie->evtype == XI_RawButtonPress) {
            turned = PointerOnOwnWindow();
        }
        XFreeEventData(display_.get(), cookie);
    }
    return turned;
}

void X11HoldWatch::Stop() {
    if (!display_) return;
    Select(display_.get(), false);
    XFlush(display_.get());
    idle_->setEnabled(true);
}

void X11HoldWatch::Drop() {
    while (XPending(display_.get()) > 0) {
        XEvent event;
        XNextEvent(display_.get(), &event);
    }
}

bool X11HoldWatch::PointerOnOwnWindow() {
    const std::vector<::Window> own = OwnWindows();
    auto isOwn = [&own](::Window w) {
        for (::Window o : own) {
            if (o == w) return true;
        }
        return false;
    };
    // Down the windows under the pointer: one of ours (a window, the tray icon in its host).
    ::Window top = None;
    for (::Window at = DefaultRootWindow(display_.get()); at != None;) {
        ::Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned buttons = 0;
        if (!XQueryPointer(display_.get(), at, &root, &child, &rootX, &rootY, &x, &y, &buttons))
            break;
        if (child != None && isOwn(child)) return true;
        if (top == None) top = child;
        at = child;
    }
    // Or the top-level window that holds one of ours: a window manager's frame.
    if (top == None) return false;
    for (::Window o : own) {
        for (::Window up = ParentOf(display_.get(), o); up != None;
             up = ParentOf(display_.get(), up)) {
            if (up == top) return true;
        }
    }
    return false;
}

void X11HoldWatch::CatchUpQt() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace tk::qt
