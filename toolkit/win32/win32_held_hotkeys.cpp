#include "toolkit/win32/win32_held_hotkeys.h"

#include <windows.h>

#include <bitset>

namespace tk::win32 {
namespace {

// Short enough that no player lets a key up and presses it again in between.
constexpr UINT kLookEveryMs = 15;

std::bitset<256> heldKeys;
// Up at the last look. A key counts as let go only when two looks in a row find it up: the
// server's auto-repeat may come as a release and a press, and one look can fall between them.
std::bitset<256> seenUp;
UINT_PTR lookTimer = 0;

bool IsDown(unsigned virtualKey) {
    return (GetAsyncKeyState(static_cast<int>(virtualKey)) & 0x8000) != 0;
}

void CALLBACK LookForKeysUp(HWND, UINT, UINT_PTR, DWORD) {
    for (unsigned key = 0; key < heldKeys.size(); ++key) {
        if (!heldKeys[key]) continue;
        const bool up = !IsDown(key);
        if (up && seenUp[key]) heldKeys[key] = false;
        seenUp[key] = up && heldKeys[key];
    }
    if (heldKeys.none() && lookTimer != 0) {
        KillTimer(nullptr, lookTimer);
        lookTimer = 0;
    }
}

}  // namespace

bool TakeHotkeyPress(unsigned virtualKey) {
    virtualKey &= 0xFF;
    // A key seen up since its last hotkey was let go, however recently.
    if (heldKeys[virtualKey] && IsDown(virtualKey)) return false;
    heldKeys[virtualKey] = true;
    seenUp[virtualKey] = false;
    if (lookTimer == 0) lookTimer = SetTimer(nullptr, 0, kLookEveryMs, &LookForKeysUp);
    return true;
}

}  // namespace tk::win32
