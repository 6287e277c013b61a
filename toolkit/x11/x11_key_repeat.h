#pragma once
// The X server repeats a key held through XTEST like a real one once the hold passes the
// repeat delay (players often set 200 ms, shorter than a hold), so a long hold would type its
// letter several times. Repeat is decided by the core keyboard for every keyboard at once:
// switching it off for the XTEST device alone changes nothing. Nor is the core keyboard's
// per-key repeat map the way: each change of it reaches every client as a keymap change, and
// Qt, GTK and SDL programs (the game among them) then fetch their whole keymap again, dozens
// of round trips twice per letter, which made the server and the game late. So the core
// keyboard's RepeatKeys control, one cheap notice to the few clients that ask for it, is
// switched off while a key that repeats is held, and on again after the last such release.

#include <array>

struct _XDisplay;

namespace tk::qt {

// Switches the server's auto-repeat on or off for every key (a request without a reply).
void SetAutoRepeat(_XDisplay* display, bool on);

class X11KeyRepeat {
public:
    explicit X11KeyRepeat(_XDisplay* display) : display_(display) {}

    // Reads again whether keys repeat: the player may change that at any time (`xset r`),
    // so it is read when a burst of keys begins.
    void Refresh();
    // Switches repeat off when the key would repeat; true when the key's hold counts as one
    // that Restore must end.
    bool StopWhileHeld(unsigned char keycode);
    // Ends such a hold: repeat comes back on with the last one.
    void Restore();

private:
    _XDisplay* display_;
    bool known_ = false;
    bool on_ = false;  // the server's auto-repeat, as last read
    std::array<char, 32> repeats_{};
    int stoppedHolds_ = 0;
};

}  // namespace tk::qt
