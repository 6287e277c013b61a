// Which sender types the keys: a Wayland virtual keyboard in a Wayland session whose
// compositor offers one (its keys reach native Wayland windows too), else in a Wayland session
// the desktop's RemoteDesktop portal once the player has allowed it, XTEST elsewhere.

#include <cstdlib>

#include <QSocketNotifier>

#include "toolkit/qt/qt_backend.h"

namespace tk::qt {
namespace {

// X key codes, like all XKB key codes, are evdev codes plus 8.
constexpr int kEvdevToX = 8;
constexpr int kLastXKeycode = 255;
// XWayland compiles a keymap in some 20 to 200 ms; a window without XWayland clients is not
// kept waiting longer than this.
constexpr std::chrono::milliseconds kKeymapLoadLimit{300};

// A Wayland session: the desktop names its compositor, whether or not one can be reached.
bool InWaylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}

}  // namespace

void QtBackend::ChooseKeySender() {
    // The X grabs stay whichever sender types: digits pressed in X windows are hotkeys.
    keys_.SetBeforeEachKey([this] { hotkeys_.LetGoOfKeyboard(); });
    WatchKeySender(keys_.Descriptor(), [this] { keys_.ReadWhileIdle(); });
    waylandKeys_ = std::make_unique<WaylandKeySender>();
    if (!waylandKeys_->Available()) {
        waylandKeys_.reset();
        ChoosePortalKeys();
        return;
    }
    // XWayland's clients get the keys too: the X sender's connection keeps XWayland in step
    // (the keymap loaded before a hold counts, no repeat during a hold), and the key guardian
    // is told of a stopped repeat, to put it back should the program die in the hold. The key
    // itself needs no guardian: sway lets a virtual keyboard's keys up as its client goes
    // (measured: 10-40 ms after a SIGKILL).
    auto keepXWaylandInStep = [this](int key, bool press) {
        if (key + kEvdevToX > kLastXKeycode) return;
        KeepXWaylandInStep(static_cast<std::uint8_t>(key + kEvdevToX), press);
    };
    waylandKeys_->SetBeforeEachKey([this, keepXWaylandInStep](int key, bool press) {
        hotkeys_.LetGoOfKeyboard();
        // Before the press, as for XTEST: XWayland starts a repeat as it handles the press.
        if (press) keepXWaylandInStep(key, true);
    });
    // The digit was pressed in an X window, which XWayland's keyboard was following then:
    // it holds the player's locks.
    waylandKeys_->SetBeforeSeatTaken([this] {
        keys_.ExpectNewKeymap();
        return keys_.LockedModifiers();
    });
    waylandKeys_->SetAfterSeatTaken([this] { keys_.WaitForNewKeymap(kKeymapLoadLimit); });
    waylandKeys_->SetAfterRelease([keepXWaylandInStep](int key) { keepXWaylandInStep(key, false); });
    WatchKeySender(waylandKeys_->Descriptor(), [this] { waylandKeys_->ReadWhileIdle(); });
}

void QtBackend::KeepXWaylandInStep(std::uint8_t keycode, bool press) {
    const bool repeatStopped =
        press ? keys_.ForeignKeyPressed(keycode) : keys_.ForeignKeyReleased(keycode);
    if (repeatStopped && guardian_) guardian_->Tell(HeldKey{keycode, 0, false, true}, press);
}

void QtBackend::ChoosePortalKeys() {
    if (!InWaylandSession()) return;
    portalKeys_ = std::make_unique<PortalKeySender>(keys_);
    // The portal's keys reach XWayland's clients too, on the key XWayland's keymap (the
    // seat's) gives the keysym: its repeat is off for the hold, as for the virtual keyboard.
    // The key itself needs no guardian: mutter lets a session's keys up as the portal ends it
    // with its client (measured: 5-25 ms after a SIGKILL).
    portalKeys_->SetBeforeEachKey([this](unsigned virtualKey, bool press) {
        hotkeys_.LetGoOfKeyboard();
        const std::uint8_t keycode = keys_.KeycodeOf(virtualKey);
        if (press && keycode) KeepXWaylandInStep(keycode, true);
    });
    portalKeys_->SetAfterRelease([this](unsigned virtualKey) {
        const std::uint8_t keycode = keys_.KeycodeOf(virtualKey);
        if (keycode) KeepXWaylandInStep(keycode, false);
    });
    portalKeys_->SetOnStartedChanged([this] {
        if (reachChanged_) reachChanged_();
    });
    // The session is asked for as the main loop starts (RunMessageLoop): the desktop's
    // question then comes beside the program's window, after the boxes of the start.
}

void QtBackend::WatchKeySender(int descriptor, std::function<void()> read) {
    if (descriptor < 0) return;
    auto& reader = keysReaders_.emplace_back(
        std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read));
    QObject::connect(reader.get(), &QSocketNotifier::activated, std::move(read));
}

DesktopReach QtBackend::GetDesktopReach() {
    DesktopReach reach;
    reach.waylandSession = InWaylandSession();
    reach.throughPortal = portalKeys_ && portalKeys_->Started();
    reach.keysReachNativeWindows =
        !reach.waylandSession || waylandKeys_ != nullptr || reach.throughPortal;
    return reach;
}

KeySender& QtBackend::GetKeySender() {
    if (waylandKeys_) return *waylandKeys_;
    if (portalKeys_) return *portalKeys_;
    return keys_;
}

}  // namespace tk::qt
