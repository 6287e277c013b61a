#include "toolkit/qt/qt_tray.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "toolkit/native_messages.h"
#include "toolkit/qt/qt_pictures.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/qt/sni_exit_menu.h"

namespace tk::qt {

namespace {

// The number handed out for "TaskbarCreated", in the range of registered messages.
constexpr unsigned kTaskbarCreated = kFirstRegisteredMessage + 0x0F00;
// Qt's own connection learns of the new host from the same broadcast; the icons are added
// again once it has, or they would look for the host that went away.
constexpr int kAnnounceDelayMs = 300;

unsigned MouseMessage(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return kWmLButtonDown;
        case QSystemTrayIcon::Context:
            return kWmRButtonUp;
        case QSystemTrayIcon::DoubleClick:
            return kWmLButtonDblClk;
        case QSystemTrayIcon::MiddleClick:
            return kWmMButtonDown;
        default:
            return 0;
    }
}

// Qt's docked icon is a top-level widget of its own, with the tip but no name; named after
// the tip, it tells tray hosts (and whoever lists the windows) what it is.
void NameDockedIcons(const QString& tip) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys") &&
            widget->toolTip() == tip) {
            widget->setWindowTitle(tip);
        }
    }
}

}  // namespace

QtNotificationArea::QtNotificationArea(X11Connection& connection, Deliver deliver)
    : connection_(connection), deliver_(std::move(deliver)) {}

QtNotificationArea::~QtNotificationArea() = default;

void QtNotificationArea::Apply(QSystemTrayIcon& shown, const NotifyIcon& icon) {
    if (icon.flags & kNotifyIconIcon) shown.setIcon(PictureIcon(Picture::AppIcon));
    if (icon.flags & kNotifyIconTip) shown.setToolTip(ToQString(icon.tip));
}

bool QtNotificationArea::Add(const NotifyIcon& icon) {
    if (!watch_) {
        watch_ = std::make_unique<X11TrayHostWatch>(connection_, [this] { OnTrayHostAppeared(); });
    }
    const Key key{icon.window, icon.identifier};
    auto found = icons_.find(key);
    if (found != icons_.end()) {
        // Added again after the tray host came back: dock anew in the new host.
        found->second->hide();
        Apply(*found->second, icon);
        found->second->show();
        NameDockedIcons(found->second->toolTip());
        return QSystemTrayIcon::isSystemTrayAvailable();
    }
    if (!statusNotifier_) statusNotifier_ = StatusNotifierWatcherPresent();
    auto shown = std::make_unique<QSystemTrayIcon>();
    Apply(*shown, icon);
    if (icon.flags & kNotifyIconMessage) {
        const std::uintptr_t window = icon.window;
        const unsigned identifier = icon.identifier;
        const unsigned message = icon.callbackMessage;
        QObject::connect(
            shown.get(), &QSystemTrayIcon::activated,
            [this, window, identifier, message](QSystemTrayIcon::ActivationReason why) {
                const unsigned mouse = MouseMessage(why);
                if (mouse != 0) deliver_(window, message, identifier, mouse);
            });
        if (*statusNotifier_) {
            std::unique_ptr<QMenu> menu = MakeExitMenu([this, window, identifier, message] {
                deliver_(window, message, identifier, kWmRButtonUp);
            });
            shown->setContextMenu(menu.get());
            menus_[key] = std::move(menu);
        }
    }
    // With no tray host it stays invisible, and docks by itself in a host that comes later.
    shown->show();
    NameDockedIcons(shown->toolTip());
    icons_[key] = std::move(shown);
    // Qt shows the icon through a StatusNotifierItem watcher on the session bus when one was
    // there at the first icon, else in an XEmbed tray host: whichever it chose, it is there.
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtNotificationArea::Modify(const NotifyIcon& icon) {
    auto found = icons_.find({icon.window, icon.identifier});
    if (found == icons_.end()) return false;
    Apply(*found->second, icon);
    return QSystemTrayIcon::isSystemTrayAvailable();  // changed, but shown only with a host
}

bool QtNotificationArea::Delete(std::uintptr_t window, unsigned identifier) {
    auto found = icons_.find({window, identifier});
    if (found == icons_.end()) return false;
    // Hidden and deleted later, not now: this may run inside the icon's own activation
    // signal, and hiding deletes the docked widget that is sending it.
    found->second.release()->deleteLater();
    icons_.erase(found);
    auto menu = menus_.find({window, identifier});
    if (menu != menus_.end()) {
        menu->second.release()->deleteLater();  // the icon may still look at it until then
        menus_.erase(menu);
    }
    return true;
}

unsigned QtNotificationArea::TaskbarCreatedMessage() {
    return kTaskbarCreated;
}

void QtNotificationArea::OnTrayHostAppeared() {
    QTimer::singleShot(kAnnounceDelayMs, &timerContext_,
                       [this] { deliver_(0, kTaskbarCreated, 0, 0); });
}

}  // namespace tk::qt
