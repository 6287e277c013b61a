#include "toolkit/win32/win32_hotkeys.h"

#include <windows.h>

namespace tk::win32 {

bool Win32Hotkeys::Register(std::uintptr_t window, int id, unsigned modifiers,
                            unsigned virtualKey) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    // Windows keeps an id's old key beside a new one, Wine replaces it: releasing it first
    // gives the same result on both. Failing for an id not registered is expected.
    UnregisterHotKey(hwnd, id);
    return RegisterHotKey(hwnd, id, modifiers, virtualKey) != FALSE;
}

void Win32Hotkeys::Unregister(std::uintptr_t window, int id) {
    // Failing for an id not registered is expected and harmless.
    UnregisterHotKey(reinterpret_cast<HWND>(window), id);
}

}  // namespace tk::win32
