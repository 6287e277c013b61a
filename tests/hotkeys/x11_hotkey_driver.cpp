// The hotkey suite's user on X11: real key events through XTEST, and a second X client that
// grabs keys as another program's hotkeys would.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "tests/hotkeys/hotkey_driver.h"
#include "tests/support/qt_user_input.h"
#include "toolkit/window.h"
// Xlib after Qt and the toolkit: its macros clash with names there.
#include "tests/hotkeys/x11_test_display.h"

namespace {

constexpr int kFocusAttempts = 20;
constexpr int kSettleMs = 50;  // the server has sent the press once XSync returns

class X11HotkeyDriver final : public HotkeyDriver {
public:
    explicit X11HotkeyDriver(tk::Backend& backend) : backend_(backend) {}

    void Press(unsigned virtualKey) override {
        Tap(virtualKey);
        HandleEventsUntil(
            backend_, [] { return false; }, kSettleMs);
    }

    void Tap(unsigned virtualKey) override {
        KeyCode keycode = user_.KeycodeOfVirtualKey(virtualKey);
        ASSERT_NE(keycode, 0) << "no key for virtual key " << virtualKey;
        user_.Key(keycode, true);
        user_.Key(keycode, false);
    }

    void HoldElsewhere(unsigned virtualKey) override {
        KeyCode keycode = other_.KeycodeOfVirtualKey(virtualKey);
        ASSERT_TRUE(other_.Grab(keycode, 0)) << "the other client could not grab the key";
    }

    void ReleaseElsewhere(unsigned virtualKey) override {
        other_.Ungrab(other_.KeycodeOfVirtualKey(virtualKey), 0);
    }

    void FocusOtherProgram() override {
        // A window of the program mapped a moment ago may still take the focus once the
        // server shows it (more likely on a busy machine): focus again until it stays.
        for (int attempt = 0; attempt < kFocusAttempts; ++attempt) {
            other_.OpenFocusWindow();
            Settle();
            if (!other_.HoldsFocus()) continue;
            Settle();
            if (other_.HoldsFocus()) return;
        }
        ADD_FAILURE() << "the other program's window does not keep the keyboard focus";
    }

    void FocusControl(tk::Window& window, int control) override {
        // Without a window manager a click moves no X input focus: the user's client does,
        // as `xdotool windowfocus` would.
        auto* surface = reinterpret_cast<QWidget*>(window.NativeHandle());
        XSetInputFocus(user_.Get(), surface->winId(), RevertToParent, CurrentTime);
        XSync(user_.Get(), False);
        EXPECT_EQ(tk::qt::user::FocusControl(window.NativeHandle(), control), "");
        Settle();
    }

    void SetNumLock(bool on) override {
        user_.SetLocks(false, on);
        Settle();
    }

private:
    void Settle() {
        HandleEventsUntil(
            backend_, [] { return false; }, kSettleMs);
    }

    tk::Backend& backend_;
    X11TestDisplay user_;   // types as the user
    X11TestDisplay other_;  // another program
};

int gArgc = 0;
char** gArgv = nullptr;

}  // namespace

HotkeyBackendUnderTest MakeHotkeyBackendUnderTest() {
    auto backend = tk::CreateBackend(gArgc, gArgv);
    auto driver = std::make_unique<X11HotkeyDriver>(*backend);
    return {std::move(backend), std::move(driver)};
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gArgc = argc;
    gArgv = argv;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no X display: run under tests/support/with-xvfb.sh\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    // The backend lives in a function-local static, destroyed after Qt's own globals, which a
    // QApplication does not survive: leave without static teardown.
    std::fflush(nullptr);
    std::_Exit(result);
}
