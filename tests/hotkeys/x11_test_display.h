#pragma once
// An X client of the tests' own: it types keys through XTEST, grabs keys as another program
// would, toggles the lock keys, and owns a small window that can take the keyboard focus and
// reports the keys that reach it.

#include <X11/Xlib.h>

#include <ostream>
#include <string>
#include <vector>

struct KeySeen {
    bool press;
    std::string keysym;  // XKeysymToString of the key's first keysym

    bool operator==(const KeySeen&) const = default;
};

// How gtest shows a key in a failure.
inline void PrintTo(const KeySeen& key, std::ostream* out) {
    *out << (key.press ? "press " : "release ") << key.keysym;
}

class X11TestDisplay {
public:
    X11TestDisplay();
    ~X11TestDisplay();
    X11TestDisplay(const X11TestDisplay&) = delete;
    X11TestDisplay& operator=(const X11TestDisplay&) = delete;

    Display* Get() const { return display_; }
    KeyCode KeycodeOf(KeySym keysym) const;
    KeyCode KeycodeOfVirtualKey(unsigned virtualKey) const;  // digits, letters, keypad digits

    // One key event through XTEST, handled by the server when this returns.
    void Key(KeyCode keycode, bool press);
    // True when the server granted the grab of the key with exactly these modifiers.
    bool Grab(KeyCode keycode, unsigned modifiers);
    void Ungrab(KeyCode keycode, unsigned modifiers);
    void SetLocks(bool capsLock, bool numLock);
    unsigned NumLockMask() const;

    // Maps a small window and gives it the keyboard focus.
    void OpenFocusWindow();
    // Whether that window still has the input focus (a window mapped late may have taken it).
    bool HoldsFocus();
    Window FocusWindow() const { return focusWindow_; }
    // The window that has the X input focus now.
    Window CurrentFocus() const;
    // The key events that reached the focus window since the last call.
    std::vector<KeySeen> TakeKeys();

private:
    Display* display_;
    Window focusWindow_ = 0;
};
