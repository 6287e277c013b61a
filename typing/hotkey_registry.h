#pragma once
// A small registry of system-wide hotkeys: it numbers them 1, 2, 3 ... in the order they are
// accepted, keeps one entry per accepted hotkey, puts its own procedure in front of the
// window's at the first registration, and routes each hotkey message to the entry's handler.

#include <cstdint>
#include <vector>

#include "toolkit/hotkeys.h"
#include "toolkit/window.h"

struct HotkeyEntry {
    std::uintptr_t window = 0;
    std::int32_t modifiers = 0;
    std::int32_t key = 0;         // virtual-key code
    std::int32_t identifier = 0;  // 1 or more
    tk::WindowProc handler;
};

class HotkeyRegistry {
public:
    explicit HotkeyRegistry(tk::GlobalHotkeys& hotkeys) : hotkeys_(hotkeys) {}

    // The new identifier, or 0 when the system refused the hotkey (nothing changes then).
    int Register(tk::Window& window, int modifiers, int key, tk::WindowProc handler);
    // Releases every hotkey and takes the registry's procedure out of the window.
    void UnregisterAll();
    // The procedure in front of the hooked window's: hotkey messages go to their entry's
    // handler, everything else to the procedure it replaced.
    std::intptr_t WindowProc(std::uintptr_t window, unsigned message, std::uintptr_t wParam,
                             std::intptr_t lParam);

    // The entry with this identifier, or none (a message queued across UnregisterAll).
    const HotkeyEntry* Find(int identifier) const;
    // Lets a key that is one of the hotkeys through to the focused window while `send` runs:
    // the hotkey is released around it and registered again under the same identifier.
    template <typename Send>
    void WithHotkeyReleased(int key, Send&& send);

    std::vector<HotkeyEntry> entries;
    std::int32_t lastIdentifier = 0;
    tk::Window* hookedWindow = nullptr;
    tk::WindowProc savedWindowProc;

private:
    tk::GlobalHotkeys& hotkeys_;
};

template <typename Send>
void HotkeyRegistry::WithHotkeyReleased(int key, Send&& send) {
    HotkeyEntry* held = nullptr;
    for (HotkeyEntry& entry : entries) {
        if (entry.key == key) held = &entry;
    }
    if (!held) {
        send();
        return;
    }
    const HotkeyEntry entry = *held;
    hotkeys_.Unregister(entry.window, entry.identifier);
    send();
    // Nothing is handled while `send` runs, so the entry is still there to register again.
    if (Find(entry.identifier) != nullptr) {
        hotkeys_.Register(entry.window, entry.identifier, static_cast<unsigned>(entry.modifiers),
                          static_cast<unsigned>(entry.key));
    }
}
