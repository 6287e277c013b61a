#pragma once
// Global hotkeys through RegisterHotKey: WM_HOTKEY arrives in the window's own queue and
// from there in its procedure chain.

#include "toolkit/hotkeys.h"

namespace tk::win32 {

class Win32Hotkeys final : public GlobalHotkeys {
public:
    bool Register(std::uintptr_t window, int id, unsigned modifiers, unsigned virtualKey) override;
    void Unregister(std::uintptr_t window, int id) override;
};

}  // namespace tk::win32
