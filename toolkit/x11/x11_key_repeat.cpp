#include "toolkit/x11/x11_key_repeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace tk::qt {

void SetAutoRepeat(Display* display, bool on) {
    XkbChangeEnabledControls(display, XkbUseCoreKbd, XkbRepeatKeysMask,
                             on ? XkbRepeatKeysMask : 0);
}

void X11KeyRepeat::Refresh() {
    if (stoppedHolds_ > 0) return;  // switched off by ourselves: the reading would say so
    XKeyboardState state{};
    XGetKeyboardControl(display_, &state);
    on_ = state.global_auto_repeat == AutoRepeatModeOn;
    std::copy(std::begin(state.auto_repeats), std::end(state.auto_repeats), repeats_.begin());
    known_ = true;
}

bool X11KeyRepeat::StopWhileHeld(unsigned char keycode) {
    if (!known_) Refresh();
    if (!on_ || !((repeats_[keycode / 8] >> (keycode % 8)) & 1)) return false;
    if (stoppedHolds_++ == 0) SetAutoRepeat(display_, false);
    return true;
}

void X11KeyRepeat::Restore() {
    if (stoppedHolds_ > 0 && --stoppedHolds_ == 0) SetAutoRepeat(display_, true);
}

}  // namespace tk::qt
