#include "toolkit/qt/x11_connection.h"

#include <QGuiApplication>

// After Qt: Xlib defines macros (Bool, Status) that Qt's headers use as names.
#include <X11/Xlib.h>

namespace tk::qt {

_XDisplay* OpenConnectionToQtDisplay() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return nullptr;
    return XOpenDisplay(XDisplayString(x11->display()));
}

}  // namespace tk::qt
