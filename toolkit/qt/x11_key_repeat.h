#pragma once
// The X server repeats a key held through XTEST like a real one once the hold passes the
// repeat delay (players often set 200 ms, shorter than a hold), so a long hold would type its
// letter several times. Repeat is decided by the core keyboard for every keyboard at once:
// switching it off for the XTEST device alone changes nothing. So it is switched off for the
// one key being held, only while it is held, and put back after its release.

#include <array>
#include <cstdint>

struct _XDisplay;

namespace tk::qt {

// Sets whether the server auto-repeats one key (a request without a reply).
void SetKeyAutoRepeat(_XDisplay* display, unsigned char keycode, bool on);

class X11KeyRepeat {
public:
    explicit X11KeyRepeat(_XDisplay* display) : display_(display) {}

    // Reads again which keys repeat: the player may change that at any time (`xset r`), so
    // it is read when a burst of keys begins.
    void Refresh();
    // Switches the key's repeat off when it has one; true when it did.
    bool StopWhileHeld(unsigned char keycode);
    void Restore(unsigned char keycode) { SetKeyAutoRepeat(display_, keycode, true); }

private:
    _XDisplay* display_;
    bool known_ = false;
    std::array<char, 32> repeats_{};
};

}  // namespace tk::qt
