#pragma once
// Global hotkeys through RegisterHotKey: WM_HOTKEY arrives in the window's own queue and
// from there in its procedure chain, unless a window of this program has the keyboard focus:
// then the key goes to the focused control as the key-down message a typed key makes.

#include "toolkit/hotkeys.h"
#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {

class Win32Hotkeys final : public GlobalHotkeys {
public:
    // Watches the messages the calling (user-interface) thread takes from its queue.
    Win32Hotkeys();

    bool Register(std::uintptr_t window, int id, unsigned modifiers, unsigned virtualKey) override;
    void Unregister(std::uintptr_t window, int id) override;

private:
    static LRESULT CALLBACK OnMessageTaken(int code, WPARAM removal, LPARAM message);

    UniqueHook messageHook_;
};

}  // namespace tk::win32
