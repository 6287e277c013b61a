#pragma once
// Watches the X11 tray host (the owner of the _NET_SYSTEM_TRAY_S<screen> selection): a host
// that appears announces itself with a MANAGER message on the root window.

#include <functional>
#include <memory>

class QSocketNotifier;
struct _XDisplay;

namespace tk::qt {

class X11TrayHostWatch {
public:
    // `appeared` runs on the UI thread each time a tray host takes the selection. Without an
    // X11 display (offscreen tests) nothing is watched.
    explicit X11TrayHostWatch(std::function<void()> appeared);
    ~X11TrayHostWatch();
    X11TrayHostWatch(const X11TrayHostWatch&) = delete;
    X11TrayHostWatch& operator=(const X11TrayHostWatch&) = delete;

private:
    void OnReadable();

    struct DisplayCloser {
        void operator()(_XDisplay* display) const;
    };
    std::function<void()> appeared_;
    std::unique_ptr<_XDisplay, DisplayCloser> display_;
    unsigned long selection_ = 0;  // Atom
    unsigned long manager_ = 0;    // Atom
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tk::qt
