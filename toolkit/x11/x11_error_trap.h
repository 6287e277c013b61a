#pragma once
// Catches the X errors of one connection for as long as it lives, so that a refused request
// (a key another client has grabbed: BadAccess) can be told from a granted one. It installs
// its own error handler, passes other connections' errors on to the handler it replaced (Qt
// keeps one of its own), and puts that handler back when it goes.
// Include after any Qt header: Xlib defines macros that clash with Qt's names.

#include <X11/Xlib.h>

namespace tk::qt {

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far; true when one of those
    // sent since the trap was set failed.
    bool Failed();

private:
    static int OnError(Display* display, XErrorEvent* error);

    Display* display_;
    XErrorHandler previous_;
    X11ErrorTrap* outer_;  // traps nest: the one that was innermost before this
    bool failed_ = false;
};

}  // namespace tk::qt
