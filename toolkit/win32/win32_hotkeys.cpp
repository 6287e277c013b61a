#include "toolkit/win32/win32_hotkeys.h"

#include <windows.h>

#include "toolkit/win32/win32_held_hotkeys.h"

namespace tk::win32 {

namespace {

constexpr LPARAM kRepeatCountOne = 1;
constexpr LPARAM kExtendedKeyBit = 1 << 24;
constexpr LPARAM kAltDownBit = 1 << 29;

// The control of this program that has the keyboard focus (the active window itself when
// none has), or null when the foreground window is another program's.
HWND OwnKeyboardFocus() {
    HWND foreground = GetForegroundWindow();
    DWORD process = 0;
    if (!foreground || !GetWindowThreadProcessId(foreground, &process) ||
        process != GetCurrentProcessId()) {
        return nullptr;
    }
    HWND focus = GetFocus();
    return focus ? focus : foreground;
}

// Makes the hotkey message the key-down message the key would have sent to `target` had no
// hotkey caught it; TranslateMessage then makes its character as for a typed key.
void TurnIntoKeyDown(MSG& msg, HWND target) {
    const UINT virtualKey = HIWORD(msg.lParam);
    const UINT modifiers = LOWORD(msg.lParam);
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC_EX);
    const bool alt = (modifiers & MOD_ALT) != 0;
    LPARAM keyData = kRepeatCountOne | static_cast<LPARAM>(scan & 0xFF) << 16;
    if ((scan & 0xFF00) == 0xE000) keyData |= kExtendedKeyBit;
    if (alt) keyData |= kAltDownBit;
    msg.hwnd = target;
    msg.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    msg.wParam = virtualKey;
    msg.lParam = keyData;
}

}  // namespace

Win32Hotkeys::Win32Hotkeys()
    : messageHook_(
          SetWindowsHookExW(WH_GETMESSAGE, &OnMessageTaken, nullptr, GetCurrentThreadId())) {}

bool Win32Hotkeys::Register(std::uintptr_t window, int id, unsigned modifiers,
                            unsigned virtualKey) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    // Windows keeps an id's old key beside a new one, Wine replaces it: releasing it first
    // gives the same result on both. Failing for an id not registered is expected.
    UnregisterHotKey(hwnd, id);
    // A key held down is one press: its auto-repeat would type a code again (and a cheat
    // that toggles would go off again).
    return RegisterHotKey(hwnd, id, modifiers | MOD_NOREPEAT, virtualKey) != FALSE;
}

void Win32Hotkeys::Unregister(std::uintptr_t window, int id) {
    // Failing for an id not registered is expected and harmless.
    UnregisterHotKey(reinterpret_cast<HWND>(window), id);
}

// The system turns a hotkey's key press into WM_HOTKEY even while a window of this program
// has the keyboard focus, and only the release reaches that window. Decided as the message
// leaves the queue, in whichever loop takes it (the program's, a message box's), the press
// becomes the focused control's key-down there and then: messages sent by code are not
// touched, and no procedure sees a WM_HOTKEY for it.
LRESULT CALLBACK Win32Hotkeys::OnMessageTaken(int code, WPARAM removal, LPARAM message) {
    auto* msg = reinterpret_cast<MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && msg->message == WM_HOTKEY) {
        if (HWND target = OwnKeyboardFocus()) {
            TurnIntoKeyDown(*msg, target);  // a held key repeats in a box, as typed keys do
        } else if (!TakeHotkeyPress(HIWORD(msg->lParam))) {
            msg->message = WM_NULL;  // the auto-repeat of a held hotkey: no hotkey at all
        }
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace tk::win32
