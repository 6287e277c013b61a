#pragma once
// System-wide hotkeys, as RegisterHotKey provides them on Windows.

#include <cstdint>

namespace tk {

// Modifier flags of a hotkey, valued as Windows' MOD_* flags.
inline constexpr unsigned kHotkeyAlt = 0x1;
inline constexpr unsigned kHotkeyControl = 0x2;
inline constexpr unsigned kHotkeyShift = 0x4;
inline constexpr unsigned kHotkeyWin = 0x8;

class GlobalHotkeys {
public:
    virtual ~GlobalHotkeys() = default;

    // Makes the key (a Windows virtual-key code) pressed with exactly these modifiers a
    // system-wide hotkey of `window` under `id`: each press, wherever the keyboard focus is,
    // arrives as WM_HOTKEY (wParam = id, lParam = modifiers | key << 16) in that window's
    // message chain on the UI thread, and a held key repeats. The press never reaches the
    // focused window; the release does, as on Windows. Returns false when the system refuses:
    // another program holds the key, this program holds it under another id, or the key cannot be a
    // hotkey here. A window and id already registered lose their old key first, whether or
    // not the new one is accepted. A window's hotkeys go with the window.
    virtual bool Register(std::uintptr_t window, int id, unsigned modifiers,
                          unsigned virtualKey) = 0;
    // Releases the hotkey; nothing happens for one that is not registered.
    virtual void Unregister(std::uintptr_t window, int id) = 0;
};

}  // namespace tk
