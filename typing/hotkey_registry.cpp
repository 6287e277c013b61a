#include "typing/hotkey_registry.h"

#include "toolkit/native_messages.h"

int HotkeyRegistry::Register(tk::Window& window, int modifiers, int key, tk::WindowProc handler) {
    const int identifier = lastIdentifier + 1;
    const std::uintptr_t handle = window.NativeHandle();
    if (!hotkeys_.Register(handle, identifier, static_cast<unsigned>(modifiers),
                           static_cast<unsigned>(key))) {
        return 0;
    }
    lastIdentifier = identifier;
    entries.push_back({handle, modifiers, key, identifier, std::move(handler)});
    if (lastIdentifier == 1) {
        hookedWindow = &window;
        savedWindowProc = window.SetWindowProc(
            [this](std::uintptr_t w, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
                return WindowProc(w, message, wParam, lParam);
            });
    }
    return identifier;
}

void HotkeyRegistry::UnregisterAll() {
    for (const HotkeyEntry& entry : entries) hotkeys_.Unregister(entry.window, entry.identifier);
    lastIdentifier = 0;
    entries.clear();
    if (hookedWindow && hookedWindow->Exists()) hookedWindow->SetWindowProc(savedWindowProc);
}

std::intptr_t HotkeyRegistry::WindowProc(std::uintptr_t window, unsigned message,
                                         std::uintptr_t wParam, std::intptr_t lParam) {
    if (message == tk::kWmHotkey) {
        const HotkeyEntry* entry = Find(static_cast<int>(wParam));
        if (!entry) return 0;  // its hotkey is gone: nothing to route it to
        // A copy: the handler may unregister everything, and the entry with it, while it runs.
        tk::WindowProc handler = entry->handler;
        return tk::Window::CallWindowProc(handler, window, message, wParam, lParam);
    }
    return tk::Window::CallWindowProc(savedWindowProc, window, message, wParam, lParam);
}

const HotkeyEntry* HotkeyRegistry::Find(int identifier) const {
    // Identifiers run 1, 2, 3 ... by position; look there first.
    if (identifier >= 1 && identifier <= static_cast<int>(entries.size()) &&
        entries[static_cast<size_t>(identifier - 1)].identifier == identifier) {
        return &entries[static_cast<size_t>(identifier - 1)];
    }
    return nullptr;
}
