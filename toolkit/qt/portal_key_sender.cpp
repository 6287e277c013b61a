#include "toolkit/qt/portal_key_sender.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include "toolkit/posix/virtual_keysyms.h"

namespace tk::qt {
namespace {

const char* const kService = "org.freedesktop.portal.Desktop";
const char* const kPath = "/org/freedesktop/portal/desktop";
const char* const kInterface = "org.freedesktop.portal.RemoteDesktop";
const char* const kRequestInterface = "org.freedesktop.portal.Request";
const char* const kSessionInterface = "org.freedesktop.portal.Session";
constexpr uint kKeyboard = 1;
// The portal's own calls answer at once; only Start's answer waits for the player.
constexpr int kCallTimeoutMs = 2000;
// A key is handed on by the portal without waiting for the compositor: a call that takes
// longer means a stuck portal, and the keys go through X from then on.
constexpr int kKeyTimeoutMs = 250;

QDBusMessage PortalCall(const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, interface, method);
}

}  // namespace

PortalKeySender::PortalKeySender(KeySender& fallback) : fallback_(fallback) {}

// Nothing to close: the portal ends the session as the program's connection goes, which
// also lets a key held through it up.
PortalKeySender::~PortalKeySender() = default;

void PortalKeySender::Open() {
    if (step_ != Step::Idle) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    step_ = Step::Looking;
    QDBusMessage get = PortalCall("org.freedesktop.DBus.Properties", "Get");
    get << QString(kInterface) << QStringLiteral("AvailableDeviceTypes");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusMessage reply = done->reply();
                if (step_ != Step::Looking) return;
                uint types = 0;
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    types = reply.arguments().first().value<QDBusVariant>().variant().toUInt();
                }
                if (!(types & kKeyboard)) return Stop(false);
                step_ = Step::Creating;
                Ask("CreateSession", {}, {{"session_handle_token", QStringLiteral("qingwu")}});
            });
}

void PortalKeySender::Ask(const QString& method, QVariantList arguments, QVariantMap options) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = QStringLiteral("qingwu%1").arg(++requests_);
    QString sender = bus.baseService().mid(1);
    sender.replace('.', '_');
    request_ = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // Listening before asking: the answer may come before the call's own reply.
    bus.connect(QString(), request_, kRequestInterface, "Response", this,
                SLOT(OnResponse(uint, QVariantMap)));
    options.insert("handle_token", token);
    arguments << options;
    QDBusMessage call = PortalCall(kInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (done->isError()) Stop(true);
            });
}

void PortalKeySender::OnResponse(uint response, const QVariantMap& results) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.disconnect(QString(), request_, kRequestInterface, "Response", this,
                   SLOT(OnResponse(uint, QVariantMap)));
    // 1: the player said no; 2: the desktop ended the request.
    if (response != 0) return Stop(true);
    switch (step_) {
    case Step::Creating:
        session_ = results.value("session_handle").toString();
        if (session_.isEmpty()) return Stop(false);
        bus.connect(QString(), session_, kSessionInterface, "Closed", this, SLOT(OnClosed()));
        step_ = Step::Selecting;
        Ask("SelectDevices", {QVariant::fromValue(QDBusObjectPath(session_))},
            {{"types", QVariant::fromValue(kKeyboard)}});
        break;
    case Step::Selecting:
        step_ = Step::Starting;
        // No parent window: the desktop shows its question on its own, beside ours.
        Ask("Start", {QVariant::fromValue(QDBusObjectPath(session_)), QString()}, {});
        break;
    case Step::Starting:
        if (!(results.value("devices").toUInt() & kKeyboard)) return Stop(true);
        step_ = Step::Started;
        if (changed_) changed_();
        break;
    default:
        break;
    }
}

void PortalKeySender::OnClosed() {
    Stop(false);
}

void PortalKeySender::Stop(bool closeSession) {
    const bool wasStarted = Started();
    if (closeSession && !session_.isEmpty()) {
        QDBusConnection::sessionBus().asyncCall(
            QDBusMessage::createMethodCall(kService, session_, kSessionInterface, "Close"),
            kCallTimeoutMs);
    }
    step_ = Step::Ended;
    if (wasStarted && changed_) changed_();
}

void PortalKeySender::Send(unsigned virtualKey, bool release) {
    if (virtualKey >= kKeyCount) return;
    const bool here = release ? heldHere_[virtualKey] : Started();
    if (!here) return fallback_.Send(virtualKey, release);
    heldHere_[virtualKey] = !release;
    const unsigned long keysym = posix::KeysymOfVirtualKey(virtualKey);
    if (keysym == 0) return;
    if (!Started()) {
        // The desktop let the key up as it ended the session; what was done for its hold
        // beside the portal is undone all the same.
        if (release && afterRelease_) afterRelease_(virtualKey);
        return;
    }
    if (beforeEachKey_) beforeEachKey_(virtualKey, !release);
    QDBusMessage call = PortalCall(kInterface, "NotifyKeyboardKeysym");
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap{}
         << static_cast<int>(keysym) << static_cast<uint>(release ? 0 : 1);
    // Blocking, and nothing else handled meanwhile: the hold counts from when the key went out.
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, kKeyTimeoutMs);
    if (release && afterRelease_) afterRelease_(virtualKey);
    if (reply.type() == QDBusMessage::ErrorMessage) Stop(true);
}

}  // namespace tk::qt
