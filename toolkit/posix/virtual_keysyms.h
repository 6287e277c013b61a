#pragma once
// Which keysym stands for each Windows virtual-key code: X keysyms, which xkbcommon shares, so
// the X11 and the Wayland senders look keys up in the same table.

namespace tk::posix {

// The keysym of virtualKey (0..255), or 0 (NoSymbol) for a code with no clean X equivalent.
// Letters give the lower-case keysym, the key a user presses; the keypad gives the KP_
// keysyms whatever the state of Num Lock.
unsigned long KeysymOfVirtualKey(unsigned virtualKey);

}  // namespace tk::posix
