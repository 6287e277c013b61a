#include "toolkit/qt/x11_key_repeat.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace tk::qt {

void SetKeyAutoRepeat(Display* display, unsigned char keycode, bool on) {
    XKeyboardControl control{};
    control.key = keycode;
    control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(display, KBKey | KBAutoRepeatMode, &control);
}

void X11KeyRepeat::Refresh() {
    XKeyboardState state{};
    XGetKeyboardControl(display_, &state);
    std::copy(std::begin(state.auto_repeats), std::end(state.auto_repeats), repeats_.begin());
    known_ = true;
}

bool X11KeyRepeat::StopWhileHeld(unsigned char keycode) {
    if (!known_) Refresh();
    if (!((repeats_[keycode / 8] >> (keycode % 8)) & 1)) return false;
    SetKeyAutoRepeat(display_, keycode, false);
    return true;
}

}  // namespace tk::qt
