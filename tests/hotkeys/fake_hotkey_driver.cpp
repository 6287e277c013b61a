// The hotkey suite's user on the in-memory backend.
#include "tests/hotkeys/hotkey_driver.h"
#include "toolkit/fake/fake_backend.h"
#include "toolkit/window.h"

namespace {

class FakeHotkeyDriver final : public HotkeyDriver {
public:
    explicit FakeHotkeyDriver(tk::FakeBackend& backend) : backend_(backend) {}

    void Press(unsigned virtualKey) override {
        backend_.PressHotkey(virtualKey);
        backend_.ProcessPendingEvents();
    }
    void Tap(unsigned virtualKey) override { backend_.Hotkeys().QueuePress(virtualKey); }
    void HoldElsewhere(unsigned virtualKey) override {
        backend_.Hotkeys().SetRefused(virtualKey, true);
    }
    void ReleaseElsewhere(unsigned virtualKey) override {
        backend_.Hotkeys().SetRefused(virtualKey, false);
    }
    void FocusOtherProgram() override { backend_.FocusOtherProgram(); }
    void FocusControl(tk::Window& window, int control) override {
        for (tk::FakeWindow* w : backend_.LiveWindows()) {
            if (w->NativeHandle() == window.NativeHandle()) w->Click(control);
        }
    }
    void SetNumLock(bool) override {}  // in memory the keypad's digits are always digits

private:
    tk::FakeBackend& backend_;
};

}  // namespace

HotkeyBackendUnderTest MakeHotkeyBackendUnderTest() {
    auto backend = std::make_unique<tk::FakeBackend>();
    auto driver = std::make_unique<FakeHotkeyDriver>(*backend);
    return {std::move(backend), std::move(driver)};
}
