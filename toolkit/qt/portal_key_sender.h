#pragma once
// Synthetic keys through the desktop's RemoteDesktop portal, for Wayland desktops whose
// compositor lends ordinary clients no virtual keyboard (GNOME, Plasma): a session with a
// keyboard, asked for once the program's window is up and kept for the program's life. The
// desktop asks the player once whether to allow it. Until it is allowed, and once it is
// denied or the desktop has closed it, every key goes to the fallback sender (XTEST), which
// reaches X windows only.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <array>
#include <functional>

#include "toolkit/key_sender.h"

namespace tk::qt {

class PortalKeySender final : public QObject, public KeySender {
    Q_OBJECT

public:
    explicit PortalKeySender(KeySender& fallback);
    ~PortalKeySender() override;
    PortalKeySender(const PortalKeySender&) = delete;
    PortalKeySender& operator=(const PortalKeySender&) = delete;

    // Asks for the session when the session bus offers the portal with keyboards; returns at
    // once (the answers come through the event loop).
    void Open();
    // The player allowed the session and the desktop has not closed it.
    bool Started() const { return step_ == Step::Started; }
    // Run when the session starts or ends.
    void SetOnStartedChanged(std::function<void()> changed) { changed_ = std::move(changed); }
    // Run before each key that goes through the portal (the X hotkeys give back a keyboard
    // grab there: a grab would take the key from an XWayland window), and after each release
    // that went through it.
    void SetBeforeEachKey(std::function<void(unsigned virtualKey, bool press)> before) {
        beforeEachKey_ = std::move(before);
    }
    void SetAfterRelease(std::function<void(unsigned virtualKey)> after) {
        afterRelease_ = std::move(after);
    }
    void Send(unsigned virtualKey, bool release) override;

private slots:
    void OnResponse(uint response, const QVariantMap& results);
    void OnClosed();

private:
    static constexpr unsigned kKeyCount = 256;
    enum class Step { Idle, Looking, Creating, Selecting, Starting, Started, Ended };

    void Ask(const QString& method, QVariantList arguments, QVariantMap options);
    void Stop(bool closeSession);

    KeySender& fallback_;
    Step step_ = Step::Idle;
    QString session_;
    QString request_;  // the request whose answer is awaited
    unsigned requests_ = 0;
    // Keys held through the portal: their releases go there too, whatever happened meanwhile.
    std::array<bool, kKeyCount> heldHere_{};
    std::function<void()> changed_;
    std::function<void(unsigned, bool)> beforeEachKey_;
    std::function<void(unsigned)> afterRelease_;
};

}  // namespace tk::qt
