#include "tests/hotkeys/x11_test_display.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>

#include "toolkit/x11/x11_error_trap.h"

X11TestDisplay::X11TestDisplay() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the X display");
}

X11TestDisplay::~X11TestDisplay() {
    XCloseDisplay(display_);
}

KeyCode X11TestDisplay::KeycodeOf(KeySym keysym) const {
    return XKeysymToKeycode(display_, keysym);
}

KeyCode X11TestDisplay::KeycodeOfVirtualKey(unsigned virtualKey) const {
    if (virtualKey >= '0' && virtualKey <= '9') return KeycodeOf(XK_0 + (virtualKey - '0'));
    if (virtualKey >= 'A' && virtualKey <= 'Z') return KeycodeOf(XK_a + (virtualKey - 'A'));
    if (virtualKey >= 96 && virtualKey <= 105) return KeycodeOf(XK_KP_0 + (virtualKey - 96));
    return 0;
}

void X11TestDisplay::Key(KeyCode keycode, bool press) {
    XTestFakeKeyEvent(display_, keycode, press ? True : False, CurrentTime);
    XSync(display_, False);
}

bool X11TestDisplay::Grab(KeyCode keycode, unsigned modifiers) {
    tk::qt::X11ErrorTrap trap(display_);
    XGrabKey(display_, keycode, modifiers, DefaultRootWindow(display_), False, GrabModeAsync,
             GrabModeAsync);
    return !trap.Failed();
}

void X11TestDisplay::Ungrab(KeyCode keycode, unsigned modifiers) {
    XUngrabKey(display_, keycode, modifiers, DefaultRootWindow(display_));
    XSync(display_, False);
}

unsigned X11TestDisplay::NumLockMask() const {
    return XkbKeysymToModifiers(display_, XK_Num_Lock);
}

void X11TestDisplay::SetLocks(bool capsLock, bool numLock) {
    unsigned mask = LockMask | NumLockMask();
    unsigned values = (capsLock ? LockMask : 0) | (numLock ? NumLockMask() : 0);
    XkbLockModifiers(display_, XkbUseCoreKbd, mask, values);
    XSync(display_, False);
}

void X11TestDisplay::OpenFocusWindow() {
    if (!focusWindow_) {
        focusWindow_ =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(display_, focusWindow_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapRaised(display_, focusWindow_);
        XEvent event;
        do {
            XNextEvent(display_, &event);
        } while (event.type != MapNotify);
    }
    XSetInputFocus(display_, focusWindow_, RevertToParent, CurrentTime);
    XSync(display_, False);
    TakeKeys();
}

bool X11TestDisplay::HoldsFocus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focusWindow_ != 0 && focus == focusWindow_;
}

Window X11TestDisplay::CurrentFocus() const {
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display_, &focus, &revertTo);
    return focus;
}

std::vector<KeySeen> X11TestDisplay::TakeKeys() {
    XSync(display_, False);
    std::vector<KeySeen> keys;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        KeySym keysym = XkbKeycodeToKeysym(display_, event.xkey.keycode, 0, 0);
        const char* name = XKeysymToString(keysym);
        keys.push_back({event.type == KeyPress, name ? name : "?"});
    }
    return keys;
}
