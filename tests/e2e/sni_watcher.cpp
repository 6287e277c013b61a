// A StatusNotifierItem watcher with a host registered, on the session bus that
// DBUS_SESSION_BUS_ADDRESS names: the part of a KDE desktop (or of GNOME with the AppIndicator
// extension) with which tray icons register. It prints one flushed line per event:
//   watching                       once it owns org.kde.StatusNotifierWatcher
//   item <service> <object path>   an item registered
//   gone <service>                 a registered item left the bus

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <cstdio>

namespace {

constexpr char kService[] = "org.kde.StatusNotifierWatcher";
constexpr char kPath[] = "/StatusNotifierWatcher";
constexpr char kDefaultItemPath[] = "/StatusNotifierItem";

void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

public:
    explicit Watcher(QDBusConnection bus)
        : bus_(bus), leaving_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
        connect(&leaving_, &QDBusServiceWatcher::serviceUnregistered, this,
                [this](const QString& service) {
                    for (const QString& item : items_) {
                        if (!item.startsWith(service + "/")) continue;
                        items_.removeAll(item);
                        Print("gone " + service);
                        emit StatusNotifierItemUnregistered(item);
                        break;
                    }
                });
    }

    QStringList RegisteredStatusNotifierItems() const { return items_; }
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }

public slots:
    // The argument is a bus name (the item at the usual path) or an object path (the item of
    // the caller at that path).
    void RegisterStatusNotifierItem(const QString& serviceOrPath, const QDBusMessage& message) {
        QString service = serviceOrPath, path = kDefaultItemPath;
        if (serviceOrPath.startsWith('/')) {
            service = message.service();
            path = serviceOrPath;
        }
        const QString item = service + path;
        if (!items_.contains(item)) items_.append(item);
        leaving_.addWatchedService(service);
        Print("item " + service + " " + path);
        emit StatusNotifierItemRegistered(item);
    }

    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection bus_;
    QDBusServiceWatcher leaving_;
    QStringList items_;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "sni_watcher: no session bus\n");
        return 1;
    }
    Watcher watcher(bus);
    const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                          QDBusConnection::ExportAllProperties;
    if (!bus.registerObject(kPath, &watcher, exported) || !bus.registerService(kService)) {
        std::fprintf(stderr, "sni_watcher: cannot own %s\n", kService);
        return 1;
    }
    Print("watching");
    return app.exec();
}

#include "sni_watcher.moc"
