#pragma once
// One press of a hotkey's key is one hotkey, however long the key is held. Windows keeps to
// that for keys registered with MOD_NOREPEAT; Wine ignores the flag and turns every
// auto-repeat of a held digit into another WM_HOTKEY, which would type a code again and again.
// So a key counts as held from its hotkey until it is seen up (looked at every few
// milliseconds while some key is held), and a hotkey of a held key is its repeat.

namespace tk::win32 {

// True for a hotkey of the key that is a new press; false for an auto-repeat of a key still
// held since its last hotkey. Called on the user-interface thread.
bool TakeHotkeyPress(unsigned virtualKey);

}  // namespace tk::win32
