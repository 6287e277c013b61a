#include "toolkit/x11/x11_activation.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {
// Named before Xlib comes in: its Expose macro hides Qt's name from there on.
constexpr QEvent::Type kQtExpose = QEvent::Expose;
}  // namespace

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "toolkit/x11/x11_connection.h"
#include "toolkit/x11/x11_error_trap.h"

namespace tk::qt {

namespace {

Bool IsPropertyNoticeOf(Display*, XEvent* event, XPointer window) {
    return event->type == PropertyNotify &&
           event->xproperty.window == *reinterpret_cast<::Window*>(window);
}

}  // namespace

// Waits on the window's first exposure (the server has mapped it) and activates it then.
class X11Activation::WhenExposed final : public QObject {
public:
    WhenExposed(X11Activation& owner, QWidget& widget, unsigned long shownAt)
        : QObject(widget.windowHandle()), owner_(owner), widget_(&widget), shownAt_(shownAt) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == kQtExpose && window && window->isExposed() && widget_) {
            window->removeEventFilter(this);
            if (owner_.WindowManagerActivates()) {
                widget_->activateWindow();
            } else {
                owner_.FocusAt(widget_->winId(), shownAt_);
            }
            deleteLater();
        }
        return false;
    }

private:
    X11Activation& owner_;
    QPointer<QWidget> widget_;
    unsigned long shownAt_;
};

X11Activation::X11Activation(X11Connection& connection) : connection_(connection) {}

X11Activation::~X11Activation() {
    if (display_ && clockWindow_ != 0) XDestroyWindow(display_, clockWindow_);
}

bool X11Activation::Connect() {
    if (display_) return true;
    Display* display = connection_.Display();
    if (!display) return false;
    display_ = display;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    clockWindow_ = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, InputOnly,
                                 CopyFromParent, CWEventMask, &attributes);
    clockAtom_ = XInternAtom(display, "_QW_SERVER_TIME", False);
    return true;
}

void X11Activation::ActivateShown(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed() || !Connect()) {
        window.activateWindow();
        return;
    }
    handle->installEventFilter(new WhenExposed(*this, window, ServerTime()));
}

unsigned long X11Activation::ServerTime() {
    Display* display = display_;
    // Appending nothing changes nothing, yet the server reports the change with its time.
    XChangeProperty(display, clockWindow_, clockAtom_, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent notice;
    XIfEvent(display, &notice, IsPropertyNoticeOf, reinterpret_cast<XPointer>(&clockWindow_));
    connection_.ReadSoon();  // the others' events that came meanwhile
    // The server counts milliseconds and lets a request of the same time as the last focus
    // change through: a millisecond less, so that a change in the same one wins over ours.
    return notice.xproperty.time - 1;
}

bool X11Activation::WindowManagerActivates() {
    Display* display = display_;
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) != Success) {
        return false;
    }
    XData<unsigned char> owned(data);
    if (type != XA_ATOM || format != 32 || !data) return false;
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        if (atoms[i] == activeWindow) return true;
    }
    return false;
}

void X11Activation::FocusAt(unsigned long xWindow, unsigned long time) {
    // The server ignores the request, without an error, when the focus moved after `time`;
    // a window unmapped again meanwhile is refused with an error, caught here.
    {
        X11ErrorTrap trap(display_);
        XSetInputFocus(display_, xWindow, RevertToParent, time);
        trap.Failed();
    }
    connection_.ReadSoon();
}

}  // namespace tk::qt
