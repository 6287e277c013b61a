#include "toolkit/fake/fake_hotkeys.h"

#include <algorithm>

#include "toolkit/native_messages.h"

namespace tk {

bool FakeHotkeys::Register(std::uintptr_t window, int id, unsigned modifiers, unsigned virtualKey) {
    Remove(window, id);
    bool taken = std::any_of(active_.begin(), active_.end(), [&](const HotkeyBinding& b) {
        return b.key == virtualKey && b.modifiers == modifiers;
    });
    bool accepted = !taken && !refused_.count(virtualKey);
    calls_.push_back({HotkeyCall::Kind::Register, window, id, modifiers, virtualKey, accepted});
    if (accepted) active_.push_back({window, id, modifiers, virtualKey});
    return accepted;
}

void FakeHotkeys::Unregister(std::uintptr_t window, int id) {
    calls_.push_back({HotkeyCall::Kind::Unregister, window, id});
    Remove(window, id);
}

void FakeHotkeys::SetRefused(unsigned virtualKey, bool refused) {
    if (refused) {
        refused_.insert(virtualKey);
    } else {
        refused_.erase(virtualKey);
    }
}

bool FakeHotkeys::Press(unsigned virtualKey, unsigned modifiers) {
    auto caught = std::find_if(active_.begin(), active_.end(), [&](const HotkeyBinding& b) {
        return b.key == virtualKey && b.modifiers == modifiers;
    });
    if (caught == active_.end()) return false;
    if (passOn_ && passOn_(virtualKey, modifiers)) return false;
    HotkeyBinding binding = *caught;  // the handler may release it
    deliver_(binding.window, kWmHotkey, static_cast<std::uintptr_t>(binding.id),
             static_cast<std::intptr_t>(modifiers | virtualKey << 16));
    return true;
}

void FakeHotkeys::QueuePress(unsigned virtualKey, unsigned modifiers) {
    queued_.push_back({virtualKey, modifiers});
}

void FakeHotkeys::DeliverQueued() {
    // One at a time: a handler that handles pending events meanwhile takes the next one.
    while (!queued_.empty()) {
        QueuedPress next = queued_.front();
        queued_.pop_front();
        Press(next.key, next.modifiers);
    }
}

void FakeHotkeys::ReleaseWindow(std::uintptr_t window) {
    std::erase_if(active_, [window](const HotkeyBinding& b) { return b.window == window; });
}

void FakeHotkeys::Remove(std::uintptr_t window, int id) {
    std::erase_if(active_,
                  [&](const HotkeyBinding& b) { return b.window == window && b.id == id; });
}

}  // namespace tk
