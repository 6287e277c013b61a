#include "toolkit/x11/x11_connection.h"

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

int X11Connection::Listen(Listener listener, Drained drained) {
    listeners_.emplace(nextListener_, std::make_pair(std::move(listener), std::move(drained)));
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
        for (int id : ListenerIds()) {
            auto found = listeners_.find(id);
            if (found == listeners_.end()) continue;
            Listener listener = found->second.first;  // it may forget itself while it runs
            listener(event);
        }
    }
    for (int id : ListenerIds()) {
        auto found = listeners_.find(id);
        if (found == listeners_.end() || !found->second.second) continue;
        Drained drained = found->second.second;
        drained();
    }
}

std::vector<int> X11Connection::ListenerIds() const {
    // A listener may forget itself or another while it runs.
    std::vector<int> ids;
    for (const auto& entry : listeners_) ids.push_back(entry.first);
    return ids;
}

}  // namespace tk::qt
