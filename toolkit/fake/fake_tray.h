#pragma once
// The notification area in memory: it keeps the icons shown, counts every add and delete
// with its fields, and lets a test click an icon or restart the taskbar.

#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/native_messages.h"
#include "toolkit/tray.h"

namespace tk {

class FakeNotificationArea final : public NotificationArea {
public:
    // Delivers a native message to the window with this handle (all windows for handle 0).
    using Deliver = std::function<void(std::uintptr_t window, unsigned message,
                                       std::uintptr_t wParam, std::intptr_t lParam)>;
    explicit FakeNotificationArea(Deliver deliver) : deliver_(std::move(deliver)) {}

    bool Add(const NotifyIcon& icon) override;
    bool Modify(const NotifyIcon& icon) override;
    bool Delete(std::uintptr_t window, unsigned identifier) override;
    unsigned TaskbarCreatedMessage() override { return kTaskbarCreated; }

    // ---- For tests ----
    const std::vector<NotifyIcon>& Shown() const { return shown_; }
    const std::vector<NotifyIcon>& Adds() const { return adds_; }
    int Deletes() const { return deletes_; }
    // The user does something with the mouse over the shown icon: its window gets the
    // callback message. False when no icon is shown.
    bool Mouse(unsigned mouseMessage);
    // The taskbar goes away (its icons with it) and comes back, telling every window.
    void RestartTaskbar();
    // While refused, adds and changes fail as they do with no tray at all.
    void SetRefusing(bool refusing) { refusing_ = refusing; }

    static constexpr unsigned kTaskbarCreated = kFirstRegisteredMessage + 0x123;

private:
    Deliver deliver_;
    std::vector<NotifyIcon> shown_;
    std::vector<NotifyIcon> adds_;
    int deletes_ = 0;
    bool refusing_ = false;
};

}  // namespace tk
