#pragma once
// Watches the X11 tray host (the owner of the _NET_SYSTEM_TRAY_S<screen> selection): a host
// that appears announces itself with a MANAGER message on the root window.

#include <functional>

namespace tk::qt {

class X11Connection;

class X11TrayHostWatch {
public:
    // `appeared` runs on the UI thread each time a tray host takes the selection. Without an
    // X11 display (offscreen tests) nothing is watched.
    X11TrayHostWatch(X11Connection& connection, std::function<void()> appeared);
    ~X11TrayHostWatch();
    X11TrayHostWatch(const X11TrayHostWatch&) = delete;
    X11TrayHostWatch& operator=(const X11TrayHostWatch&) = delete;

private:
    X11Connection& connection_;
    std::function<void()> appeared_;
    int listener_ = 0;
    unsigned long selection_ = 0;  // Atom
    unsigned long manager_ = 0;    // Atom
};

}  // namespace tk::qt
