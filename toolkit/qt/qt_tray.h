#pragma once
// The notification area through QSystemTrayIcon (an XEmbed tray under X11). A left click
// arrives as WM_LBUTTONDOWN and a right click as WM_RBUTTONUP, the messages a Windows tray
// reports for the same clicks; a tray host that appears later is announced to every window
// with the "TaskbarCreated" number, as the Windows shell does.

#include <QMenu>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/x11/x11_tray_host.h"
#include "toolkit/tray.h"

namespace tk::qt {

class QtNotificationArea final : public NotificationArea {
public:
    // Delivers a native message to the window with this handle (every window for handle 0).
    using Deliver = std::function<void(std::uintptr_t window, unsigned message,
                                       std::uintptr_t wParam, std::intptr_t lParam)>;
    QtNotificationArea(X11Connection& connection, Deliver deliver);
    ~QtNotificationArea() override;

    bool Add(const NotifyIcon& icon) override;
    bool Modify(const NotifyIcon& icon) override;
    bool Delete(std::uintptr_t window, unsigned identifier) override;
    unsigned TaskbarCreatedMessage() override;

private:
    using Key = std::pair<std::uintptr_t, unsigned>;
    void Apply(QSystemTrayIcon& shown, const NotifyIcon& icon);
    void OnTrayHostAppeared();

    X11Connection& connection_;  // for the tray host watch
    Deliver deliver_;
    std::map<Key, std::unique_ptr<QSystemTrayIcon>> icons_;
    std::map<Key, std::unique_ptr<QMenu>> menus_;  // only with a StatusNotifierItem host
    std::optional<bool> statusNotifier_;           // Qt's choice, made at the first icon
    QObject timerContext_;                     // drops a pending announcement when this object goes
    std::unique_ptr<X11TrayHostWatch> watch_;  // made with the first icon: Qt is up by then
};

}  // namespace tk::qt
