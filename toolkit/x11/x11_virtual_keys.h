#pragma once
// Which X keysym stands for each Windows virtual-key code.

namespace tk::qt {

// The keysym of virtualKey (0..255), or 0 (NoSymbol) for a code with no clean X equivalent.
// Letters give the lower-case keysym, the key a user presses; the keypad gives the KP_
// keysyms whatever the state of Num Lock.
unsigned long KeysymOfVirtualKey(unsigned virtualKey);

}  // namespace tk::qt
