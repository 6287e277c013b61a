#pragma once
// Qt's X11 platform aborts the process (a core dump) when it finds no X display. The program
// checks first, says why in one line and ends with status 1.

struct _XDisplay;  // Xlib's Display, whose header clashes with Qt's names

namespace tk::qt {

// A connection to the X display Qt is about to use, opened before Qt starts and kept until
// Qt has its own: an X server whose last client leaves resets itself and refuses new
// connections for a moment, so the check must not be that last client. A platform chosen
// through QT_QPA_PLATFORM other than X11 (the tests' offscreen one) is Qt's own business and
// needs no display.
class XDisplayCheck {
public:
    // When the display cannot be reached, one line on standard error says so and how to fix
    // it.
    XDisplayCheck();
    ~XDisplayCheck();
    XDisplayCheck(const XDisplayCheck&) = delete;
    XDisplayCheck& operator=(const XDisplayCheck&) = delete;

    bool Reachable() const { return reachable_; }

private:
    _XDisplay* display_ = nullptr;
    bool reachable_ = false;
};

}  // namespace tk::qt
