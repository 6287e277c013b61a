#include "toolkit/fake/fake_tray.h"

#include <algorithm>

namespace tk {

namespace {

bool Same(const NotifyIcon& a, std::uintptr_t window, unsigned identifier) {
    return a.window == window && a.identifier == identifier;
}

}  // namespace

bool FakeNotificationArea::Add(const NotifyIcon& icon) {
    adds_.push_back(icon);
    if (refusing_) return false;
    for (const NotifyIcon& shown : shown_) {
        if (Same(shown, icon.window, icon.identifier)) return false;
    }
    shown_.push_back(icon);
    return true;
}

bool FakeNotificationArea::Modify(const NotifyIcon& icon) {
    if (refusing_) return false;
    for (NotifyIcon& shown : shown_) {
        if (!Same(shown, icon.window, icon.identifier)) continue;
        shown = icon;
        return true;
    }
    return false;
}

bool FakeNotificationArea::Delete(std::uintptr_t window, unsigned identifier) {
    ++deletes_;
    auto gone = std::remove_if(shown_.begin(), shown_.end(), [&](const NotifyIcon& shown) {
        return Same(shown, window, identifier);
    });
    bool found = gone != shown_.end();
    shown_.erase(gone, shown_.end());
    return found;
}

bool FakeNotificationArea::Mouse(unsigned mouseMessage) {
    if (shown_.empty()) return false;
    const NotifyIcon icon = shown_.front();  // the handler may delete it
    deliver_(icon.window, icon.callbackMessage, icon.identifier,
             static_cast<std::intptr_t>(mouseMessage));
    return true;
}

void FakeNotificationArea::RestartTaskbar() {
    shown_.clear();
    deliver_(0, kTaskbarCreated, 0, 0);
}

}  // namespace tk
