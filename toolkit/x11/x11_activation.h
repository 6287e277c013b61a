#pragma once
// Activating a window the program has just shown, as Windows activates a new window, without
// taking the keyboard focus back from a program the player has gone on to meanwhile.
//
// A top-level window that is not mapped yet cannot take the focus; Qt then activates it
// whenever the server's map notice is handled, which may be long after the player switched to
// the game (a program busy at start-up, a loaded machine), and the game loses the keyboard to
// us. Here the activation carries the X server's time of the moment the window was shown:
// the server refuses it when anyone moved the focus since that moment. Where a window manager
// takes activation requests (_NET_ACTIVE_WINDOW), Qt's own request goes to it, and the window
// manager judges by the user time.

class QWidget;
struct _XDisplay;

namespace tk::qt {

class X11Connection;

class X11Activation {
public:
    explicit X11Activation(X11Connection& connection);
    ~X11Activation();
    X11Activation(const X11Activation&) = delete;
    X11Activation& operator=(const X11Activation&) = delete;

    // Activates `window`, which has been shown: at once when it is mapped already, otherwise
    // once it is, unless the focus moved after this call. Without an X display (another Qt
    // platform), Qt activates it.
    void ActivateShown(QWidget& window);

private:
    class WhenExposed;

    bool Connect();
    // The X server's time now, less a millisecond (a round trip).
    unsigned long ServerTime();
    bool WindowManagerActivates();
    void FocusAt(unsigned long xWindow, unsigned long time);

    X11Connection& connection_;
    _XDisplay* display_ = nullptr;   // set once connected
    unsigned long clockWindow_ = 0;  // an unmapped window whose property changes tell the time
    unsigned long clockAtom_ = 0;
};

}  // namespace tk::qt
