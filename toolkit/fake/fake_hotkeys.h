#pragma once
// Global hotkeys kept in memory: every registration and release in order, keys that another
// program holds, and presses that a test makes as a user would.

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "toolkit/hotkeys.h"

namespace tk {

struct HotkeyCall {
    enum class Kind { Register, Unregister };
    Kind kind = Kind::Register;
    std::uintptr_t window = 0;
    int id = 0;
    unsigned modifiers = 0;  // Register only
    unsigned key = 0;        // Register only
    bool accepted = false;   // Register only

    bool operator==(const HotkeyCall&) const = default;
};

struct HotkeyBinding {
    std::uintptr_t window = 0;
    int id = 0;
    unsigned modifiers = 0;
    unsigned key = 0;

    bool operator==(const HotkeyBinding&) const = default;
};

class FakeHotkeys final : public GlobalHotkeys {
public:
    // Hands a native message to the chain of a window of the program, if it still exists.
    using Deliver = std::function<void(std::uintptr_t window, unsigned message,
                                       std::uintptr_t wParam, std::intptr_t lParam)>;
    // Gives a caught key to the program's window that has the keyboard focus, as an ordinary
    // key; false when no window of the program has it (the key is then a hotkey).
    using PassToOwnFocus = std::function<bool(unsigned virtualKey, unsigned modifiers)>;

    explicit FakeHotkeys(Deliver deliver) : deliver_(std::move(deliver)) {}

    bool Register(std::uintptr_t window, int id, unsigned modifiers, unsigned virtualKey) override;
    void Unregister(std::uintptr_t window, int id) override;

    // ---- For tests ----
    // As if another program held the key (with any modifiers): registering it fails.
    void SetRefused(unsigned virtualKey, bool refused = true);
    const std::vector<HotkeyCall>& Calls() const { return calls_; }
    const std::vector<HotkeyBinding>& Active() const { return active_; }  // registration order
    // The user presses the key: WM_HOTKEY reaches the chain of the hotkey's window at once.
    // False when no hotkey catches the key, and when a window of the program has the keyboard
    // focus: the key then reaches the focused window instead.
    bool Press(unsigned virtualKey, unsigned modifiers = 0);
    // The same press, delivered when pending events are next handled: a key pressed while a
    // handler runs.
    void QueuePress(unsigned virtualKey, unsigned modifiers = 0);

    // Used by the backend.
    void SetPassToOwnFocus(PassToOwnFocus passOn) { passOn_ = std::move(passOn); }
    void DeliverQueued();
    void ReleaseWindow(std::uintptr_t window);  // a destroyed window's hotkeys go with it

private:
    struct QueuedPress {
        unsigned key;
        unsigned modifiers;
    };

    void Remove(std::uintptr_t window, int id);

    Deliver deliver_;
    PassToOwnFocus passOn_;
    std::vector<HotkeyCall> calls_;
    std::vector<HotkeyBinding> active_;
    std::set<unsigned> refused_;
    std::deque<QueuedPress> queued_;
};

}  // namespace tk
