#include "toolkit/qt/realtime_kit.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariant>
#include <algorithm>

#include "toolkit/posix/thread_scheduling.h"

namespace tk::qt {
namespace {

const char* const kService = "org.freedesktop.RealtimeKit1";
const char* const kPath = "/org/freedesktop/RealtimeKit1";
// A broker that hangs must not hold up the first key for long.
constexpr int kCallTimeoutMs = 250;

}  // namespace

void RealtimeKit::Look() {
    looked_ = true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface()) return;
    // Only a broker already running, or one the bus can start: anything else is a miss.
    QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
    QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    const bool there = (registered.isValid() && registered.value()) ||
                       (activatable.isValid() && activatable.value().contains(kService));
    if (!there) return;
    QDBusInterface kit(kService, kPath, kService, bus);
    kit.setTimeout(kCallTimeoutMs);
    if (!kit.isValid()) return;
    const QVariant priority = kit.property("MaxRealtimePriority");
    const QVariant cpuTime = kit.property("RTTimeUSecMax");
    if (!priority.isValid() || priority.toInt() <= 0) return;
    maxPriority_ = priority.toInt();
    maxCpuTimeUs_ = cpuTime.isValid() ? cpuTime.toLongLong() : 0;
    usable_ = maxCpuTimeUs_ > 0;
}

bool RealtimeKit::MakeThreadRealtime(long threadId, int priority) {
    if (!looked_) Look();
    if (!usable_) return false;
    if (!posix::CapRealtimeCpuTime(maxCpuTimeUs_)) {
        usable_ = false;
        return false;
    }
    QDBusInterface kit(kService, kPath, kService, QDBusConnection::systemBus());
    kit.setTimeout(kCallTimeoutMs);
    const QDBusMessage reply =
        kit.call("MakeThreadRealtime", QVariant::fromValue(static_cast<qulonglong>(threadId)),
                 QVariant::fromValue(static_cast<uint>(std::min(priority, maxPriority_))));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        usable_ = false;
        return false;
    }
    return true;
}

}  // namespace tk::qt
