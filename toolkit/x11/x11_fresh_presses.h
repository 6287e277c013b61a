#pragma once
// Tells a key's own press from the server's auto-repeat of it. A held key reaches a passive
// grab as a stream of plain KeyPress events; only the real press also comes as an XInput 2 raw
// event, which the root window gets whatever the focus and the grabs. So a digit held down is
// one press, however long it is held, as a hotkey registered without repeats is on Windows.

#include <array>

struct _XDisplay;
union _XEvent;

namespace tk::qt {

class X11FreshPresses {
public:
    // Asks for raw key presses on the display's root. Without XInput 2 every press counts as
    // fresh.
    explicit X11FreshPresses(_XDisplay* display);

    // Reads a raw press; false for any other event, which is left to the caller.
    bool Take(_XEvent& event);
    // Whether a KeyPress of the keycode is a real press; answers once for each real press.
    bool TakeFresh(unsigned keycode);

private:
    _XDisplay* display_;
    int opcode_ = -1;  // XInput's major opcode, -1 without XInput 2
    std::array<bool, 256> pressed_{};
};

}  // namespace tk::qt
