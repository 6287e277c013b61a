#pragma once
// Synthetic keys through keybd_event. Each event carries the key's scan code and extended
// flag as a real keyboard's would: games that read scan codes (DirectInput, raw input) drop
// events whose scan code is 0.

#include "toolkit/key_guardian.h"
#include "toolkit/key_sender.h"

namespace tk::win32 {

class Win32KeySender final : public KeySender {
public:
    void Send(unsigned virtualKey, bool release) override;
    // Told each key before it goes down and after it comes up (the key guardian).
    void SetHeldKeyWatcher(HeldKeyWatcher watcher) { watcher_ = std::move(watcher); }

private:
    HeldKeyWatcher watcher_;
};

// The scan code keybd_event is given for virtualKey (0 for a key no keyboard has), and
// whether the key sits in the extended (E0-prefixed) block.
unsigned ScanCodeOf(unsigned virtualKey);
bool IsExtendedKey(unsigned virtualKey);

}  // namespace tk::win32
