#pragma once
// The Qt Widgets backend: one QApplication for the process, its windows, message boxes and
// the message loop.

#include <QApplication>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/posix/key_guardian_link.h"
#include "toolkit/posix/termination_signals.h"
#include "toolkit/pulse/pulse_sound_player.h"
#include "toolkit/qt/monotonic_clock.h"
#include "toolkit/qt/portal_key_sender.h"
#include "toolkit/qt/qt_tray.h"
#include "toolkit/qt/qt_window.h"
#include "toolkit/qt/realtime_guard.h"
#include "toolkit/qt/realtime_kit.h"
#include "toolkit/qt/unix_single_instance.h"
#include "toolkit/wayland/wayland_key_sender.h"
#include "toolkit/x11/x11_activation.h"
#include "toolkit/x11/x11_connection.h"
#include "toolkit/x11/x11_hold_watch.h"
#include "toolkit/x11/x11_hotkeys.h"
#include "toolkit/x11/x11_key_sender.h"

class QEventLoop;
class QSocketNotifier;

namespace tk::qt {

class QtBackend final : public Backend, private WindowRegistry {
public:
    QtBackend(int argc, char** argv);
    ~QtBackend() override;

    std::unique_ptr<NativeWindow> CreateNativeWindow(const WindowLayout& layout,
                                                     EventSink& sink) override;
    int NativeMessageBox(const std::string& text, const std::string& caption,
                         unsigned style) override;
    void RunMessageLoop() override;
    void QuitLoop() override;
    void ProcessPendingEvents() override;
    void WaitUntilUs(std::int64_t deadlineUs) override;  // qt_event_wait.cpp
    std::unique_ptr<OnTimeGuard> KeepOnTime() override {
        return std::make_unique<RealtimeGuard>(realtimeKit_);
    }
    int AddEventSource(std::function<void()> drain) override;
    void RemoveEventSource(int id) override;
    void OpenExternal(const std::string& target) override;
    Clock& GetClock() override { return clock_; }
    SoundPlayer& GetSoundPlayer() override { return sound_; }
    KeySender& GetKeySender() override;
    GlobalHotkeys& GetHotkeys() override { return hotkeys_; }
    NotificationArea& GetNotificationArea() override { return tray_; }
    SingleInstance& GetSingleInstance() override { return instances_; }
    DesktopReach GetDesktopReach() override;  // qt_key_sender_choice.cpp
    void OnDesktopReachChanged(std::function<void()> changed) override {
        reachChanged_ = std::move(changed);
    }
    // Ending on a signal (qt_backend_endings.cpp).
    void OnEndRequest(EndRequestHandler handler) override;
    bool EndRequested() override;
    bool HoldUntilUs(std::int64_t deadlineUs) override;
    // The key guardian forked at the program's start (qt_key_guardian_start.cpp).
    void StartKeyGuardian() override;

private:
    // While the loop or a message box waits, the extra sources are drained on a timer.
    class Waiting {
    public:
        explicit Waiting(QtBackend& backend);
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        QtBackend& backend_;
    };

    void WindowOpened(QtWindow& window) override;
    void WindowGone(QtWindow& window) override;
    void ActivateShown(QWidget& window) override { activation_.ActivateShown(window); }
    void DeliverMessage(std::uintptr_t window, unsigned message, std::uintptr_t wParam,
                        std::intptr_t lParam);
    void RunDrains();
    // The key sender, and the watch of its connection (qt_key_sender_choice.cpp).
    void ChooseKeySender();
    void ChoosePortalKeys();
    // No auto-repeat from XWayland while another sender holds the key (keycode: XWayland's).
    void KeepXWaylandInStep(std::uint8_t keycode, bool press);
    void WatchKeySender(int descriptor, std::function<void()> read);
    void UpdateDrainTimer();
    void DeliverEndRequest();

    // QApplication keeps argc and argv: they live as long as it does.
    int argc_ = 0;
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QTranslator> qtTexts_;  // null where Qt's Chinese texts are missing
    std::unique_ptr<QTimer> drainTimer_;
    std::map<int, std::function<void()>> drains_;
    int nextDrainId_ = 1;
    int waiting_ = 0;
    std::map<QtWindow*, std::uintptr_t> windows_;  // with their native handles
    std::vector<QEventLoop*> loops_;
    bool quitPending_ = false;
    X11Connection connection_;  // shared by the activation, the hotkeys and the tray
    X11Activation activation_{connection_};
    MonotonicClock clock_;
    RealtimeKit realtimeKit_;
    pulse::PulseSoundPlayer sound_;  // overlapping clips; silent without a server
    std::unique_ptr<posix::TerminationSignals> endSignals_;
    std::unique_ptr<QSocketNotifier> endNotifier_;
    EndRequestHandler endHandler_;
    bool endDelivered_ = false;
    X11HoldWatch holdWatch_;  // the player's turn to the program during a key's hold
    std::unique_ptr<posix::KeyGuardianLink> guardian_;  // told by keys_ until keys_ has gone
    // Before keys_: each key it sends, its last releases included, asks the hotkeys first.
    X11Hotkeys hotkeys_{
        *this, connection_,
        [this](std::uintptr_t window, unsigned message, std::uintptr_t wParam,
               std::intptr_t lParam) { DeliverMessage(window, message, wParam, lParam); }};
    X11KeySender keys_;
    // On a Wayland desktop whose compositor offers virtual keyboards, the keys go through one
    // (they reach native Wayland windows too); null elsewhere, and keys_ types through XTEST.
    std::unique_ptr<WaylandKeySender> waylandKeys_;
    // In a Wayland session without virtual keyboards: the desktop's RemoteDesktop portal, which
    // hands keys_ every key until the player has allowed its session; null elsewhere.
    std::unique_ptr<PortalKeySender> portalKeys_;
    std::function<void()> reachChanged_;
    // Read the senders' connections while idle: the X one is used on Wayland too.
    std::vector<std::unique_ptr<QSocketNotifier>> keysReaders_;
    QtNotificationArea tray_{
        connection_, [this](std::uintptr_t window, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam) {
            if (window != 0) return DeliverMessage(window, message, wParam, lParam);
            std::vector<std::uintptr_t> handles;  // a handler may close windows meanwhile
            for (const auto& entry : windows_) handles.push_back(entry.second);
            for (std::uintptr_t handle : handles) DeliverMessage(handle, message, wParam, lParam);
        }};
    UnixSingleInstance instances_;
};

}  // namespace tk::qt
