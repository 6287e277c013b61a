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
    // system-wide hotkey of `window` under `id`: each press arrives as WM_HOTKEY (wParam = id,
    // lParam = modifiers | key << 16) in that window's message chain on the UI thread, and a
    // held key repeats. The press never reaches the focused window; the release does, as on
    // Windows. Returns false when the system refuses: another program holds the key, this
    // program holds it under another id, or the key cannot be a hotkey here. A window and id
    // already registered lose their old key first, whether or not the new one is accepted. A
    // window's hotkeys go with the window.
    //
    // Inside the program the key is no hotkey: while a window of this program (any of them,
    // a message box included) has the keyboard focus, a press reaches its focused control as
    // an ordinary key press, through the control's own handling of typed characters (a digit
    // is typed into an edit box, and the box's character handler sees it), repeats included,
    // and no WM_HOTKEY arrives. Each backend decides this in one place, where the press
    // arrives from the system, by asking the system where the focus is at that moment:
    // - X11, as the grab's press is read (X11Hotkeys::OnPress): the X input focus, not Qt's
    //   active window, which lags behind and flickers with the focus change the grab causes;
    //   the key goes in through Qt's window-system key entry;
    // - Win32, as the WM_HOTKEY leaves the queue in whichever loop takes it (ours or a
    //   message box's): the foreground window; the message becomes the focused control's
    //   key-down, so TranslateMessage makes its character;
    // - in memory, in FakeHotkeys::Press: the fake's record of the active window.
    virtual bool Register(std::uintptr_t window, int id, unsigned modifiers,
                          unsigned virtualKey) = 0;
    // Releases the hotkey; nothing happens for one that is not registered.
    virtual void Unregister(std::uintptr_t window, int id) = 0;
};

}  // namespace tk
