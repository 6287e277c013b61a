#include "toolkit/qt/x11_connection.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <vector>

// After Qt: Xlib defines macros (Bool, Status) that Qt's headers use as names.
#include <X11/Xlib.h>

namespace tk::qt {

XDisplayPtr OpenConnectionToQtDisplay() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return nullptr;
    return XDisplayPtr(XOpenDisplay(XDisplayString(x11->display())));
}

X11Connection::X11Connection() = default;

X11Connection::~X11Connection() = default;

_XDisplay* X11Connection::Display() {
    if (display_ || tried_) return display_.get();
    tried_ = true;
    display_ = OpenConnectionToQtDisplay();
    if (!display_) return nullptr;
    notifier_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display_.get()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Read(); });
    return display_.get();
}

int X11Connection::Listen(Listener listener) {
    listeners_.emplace(nextListener_, std::move(listener));
    return nextListener_++;
}

void X11Connection::Forget(int listener) {
    listeners_.erase(listener);
}

void X11Connection::ReadSoon() {
    if (!display_ || readQueued_ || XEventsQueued(display_.get(), QueuedAlready) == 0) return;
    readQueued_ = true;
    QMetaObject::invokeMethod(
        notifier_.get(),
        [this] {
            readQueued_ = false;
            Read();
        },
        Qt::QueuedConnection);
}

void X11Connection::Read() {
    // XPending also reads what the socket holds.
    while (XPending(display_.get()) > 0) {
        XEvent event;
        XNextEvent(display_.get(), &event);
        if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
        std::vector<int> ids;  // a listener may forget itself or another meanwhile
        for (const auto& entry : listeners_) ids.push_back(entry.first);
        for (int id : ids) {
            auto found = listeners_.find(id);
            if (found == listeners_.end()) continue;
            Listener listener = found->second;  // it may forget itself while it runs
            listener(event);
        }
    }
}

}  // namespace tk::qt
