#include "toolkit/qt/sni_exit_menu.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "toolkit/qt/qt_text.h"

namespace tk::qt {

bool StatusNotifierWatcherPresent() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    return names && names->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

std::unique_ptr<QMenu> MakeExitMenu(std::function<void()> asRightClick) {
    auto menu = std::make_unique<QMenu>();
    QAction* exit = menu->addAction(ToQString("退出"));
    // Queued: the host's menu call is answered first, then the prompt opens.
    QObject::connect(exit, &QAction::triggered, menu.get(), std::move(asRightClick),
                     Qt::QueuedConnection);
    return menu;
}

}  // namespace tk::qt
