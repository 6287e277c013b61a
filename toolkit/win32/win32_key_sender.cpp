#include "toolkit/win32/win32_key_sender.h"

#include <windows.h>

namespace tk::win32 {
namespace {

constexpr unsigned kKeyCount = 256;

// The keypad digits' scan codes (those of the keys without Num Lock: Insert, End, Down, ...).
// Wine's keyboard table knows the keypad only by its Num Lock-off keys and maps the digits to
// scan code 0.
constexpr unsigned kKeypadDigitScanCodes[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                0x4C, 0x4D, 0x47, 0x48, 0x49};

}  // namespace

bool IsExtendedKey(unsigned virtualKey) {
    switch (virtualKey) {
        case VK_CANCEL:  // Ctrl+Break
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_SNAPSHOT:
        case VK_INSERT:
        case VK_DELETE:
        case VK_LWIN:
        case VK_RWIN:
        case VK_APPS:
        case VK_DIVIDE:
        case VK_NUMLOCK:
        case VK_RCONTROL:
        case VK_RMENU:
            return true;
        default:
            // The browser, volume and media keys.
            return virtualKey >= VK_BROWSER_BACK && virtualKey <= VK_LAUNCH_APP2;
    }
}

unsigned ScanCodeOf(unsigned virtualKey) {
    if (virtualKey >= kKeyCount) return 0;
    // MAPVK_VK_TO_VSC gives the code without its E0 prefix; the extended flag carries that.
    unsigned scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) & 0xFF;
    if (scan == 0 && virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        scan = kKeypadDigitScanCodes[virtualKey - VK_NUMPAD0];
    }
    return scan;
}

void Win32KeySender::Send(unsigned virtualKey, bool release) {
    if (virtualKey >= kKeyCount) return;
    DWORD flags = release ? KEYEVENTF_KEYUP : 0;
    const bool extended = IsExtendedKey(virtualKey);
    if (extended) flags |= KEYEVENTF_EXTENDEDKEY;
    const auto scanCode = static_cast<BYTE>(ScanCodeOf(virtualKey));
    const HeldKey key{static_cast<std::uint8_t>(virtualKey), scanCode, extended};
    if (!release && watcher_) watcher_(key, true);
    keybd_event(static_cast<BYTE>(virtualKey), scanCode, flags, 0);
    if (release && watcher_) watcher_(key, false);
}

}  // namespace tk::win32
