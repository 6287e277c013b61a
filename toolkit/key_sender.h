#pragma once
// Synthetic keyboard input, as a user's keyboard would produce it.

namespace tk {

class KeySender {
public:
    virtual ~KeySender() = default;
    // Sends one synthetic key event to the window that has the keyboard focus. virtualKey is
    // the Windows virtual-key code 0..255; no modifier is ever added. A key the platform
    // cannot produce is skipped silently, and so is every key when there is no keyboard.
    virtual void Send(unsigned virtualKey, bool release) = 0;
};

}  // namespace tk
