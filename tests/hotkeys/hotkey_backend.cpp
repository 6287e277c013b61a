#include <chrono>
#include <thread>

#include "tests/hotkeys/hotkey_driver.h"

HotkeyBackendUnderTest& SharedHotkeyBackend() {
    static HotkeyBackendUnderTest but = MakeHotkeyBackendUnderTest();
    return but;
}

bool HandleEventsUntil(tk::Backend& backend, const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        backend.ProcessPendingEvents();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
