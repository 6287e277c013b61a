// The digit hotkeys: which keys are registered under which identifiers, the procedure put in
// front of the main window's, and where each hotkey message goes.
#include "tests/app/program_fixture.h"
#include "toolkit/native_messages.h"
#include "typing/hotkey_registry.h"

namespace {

using tk::HotkeyCall;

class HotkeyTest : public ProgramTest {
protected:
    HotkeyRegistry& Registry() { return *app->Shared().hotkeys; }
    std::vector<std::pair<int, int>> KeysAndIds() {
        std::vector<std::pair<int, int>> result;
        for (const HotkeyEntry& e : Registry().entries) result.push_back({e.key, e.identifier});
        return result;
    }
    static std::vector<std::pair<int, int>> Digits(int zero, std::vector<int> digits) {
        std::vector<std::pair<int, int>> result;
        for (size_t i = 0; i < digits.size(); ++i) {
            result.push_back({zero + digits[i], static_cast<int>(i) + 1});
        }
        return result;
    }
    static const std::vector<int>& AllDigits() {
        static const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        return all;
    }
    void StartWithNumpad(bool numpad) {
        Put("青梧键匣.ini", Ini("通用选项", {"小键盘", numpad ? "真" : "假"}));
        Start();
    }
};

TEST_F(HotkeyTest, StartRegistersTheTenDigitsOfTheChosenKeyboard) {
    for (bool numpad : {false, true}) {
        SCOPED_TRACE(numpad);
        ProgramHarness t;
        t.Put("青梧键匣.ini", Ini("通用选项", {"小键盘", numpad ? "真" : "假"}));
        t.Start();
        std::vector<std::pair<int, int>> keys;
        for (const HotkeyEntry& e : t.app->Shared().hotkeys->entries) {
            keys.push_back({e.key, e.identifier});
            EXPECT_EQ(e.modifiers, 0);
            EXPECT_EQ(e.window, t.W().Window().NativeHandle());
        }
        EXPECT_EQ(keys, Digits(numpad ? 96 : 48, AllDigits()));
        EXPECT_EQ(t.app->Shared().hotkeys->lastIdentifier, 10);
        EXPECT_EQ(t.app->Shared().hotkeys->hookedWindow, &t.W().Window());
        EXPECT_EQ(t.backend.Hotkeys().Active().size(), 10u);
    }
}

TEST_F(HotkeyTest, TickingTheNumpadBoxRebuildsThroughIdleAndSaves) {
    StartWithNumpad(false);
    const size_t before = backend.Hotkeys().Calls().size();
    Fake().Click(Control("选择框小键盘"));
    std::vector<HotkeyCall> calls(backend.Hotkeys().Calls().begin() + static_cast<long>(before),
                                  backend.Hotkeys().Calls().end());
    ASSERT_EQ(calls.size(), 20u);
    const std::uintptr_t window = W().Window().NativeHandle();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(calls[static_cast<size_t>(i)],
                  (HotkeyCall{HotkeyCall::Kind::Unregister, window, i + 1, 0, 0, false}));
        EXPECT_EQ(calls[static_cast<size_t>(10 + i)],
                  (HotkeyCall{HotkeyCall::Kind::Register, window, i + 1, 0,
                              static_cast<unsigned>(96 + i), true}));
    }
    EXPECT_EQ(KeysAndIds(), Digits(96, AllDigits()));
    EXPECT_NE(Settings().find("小键盘=真"), std::string::npos);
}

TEST_F(HotkeyTest, ClearingTheEnableBoxReleasesEverythingAndTheNumpadBoxThenRegistersNothing) {
    StartWithNumpad(false);
    Fake().Click(Control("选择框启用"));
    EXPECT_TRUE(Registry().entries.empty());
    EXPECT_EQ(Registry().lastIdentifier, 0);
    EXPECT_TRUE(backend.Hotkeys().Active().empty());
    EXPECT_NE(Settings().find("启用发生器=假"), std::string::npos);
    const size_t before = backend.Hotkeys().Calls().size();
    Fake().Click(Control("选择框小键盘"));
    EXPECT_EQ(backend.Hotkeys().Calls().size(), before) << "nothing to release or register";
    EXPECT_NE(Settings().find("小键盘=真"), std::string::npos);
    EXPECT_FALSE(backend.PressHotkey(51)) << "digit 3 reaches the focused window";
}

TEST_F(HotkeyTest, RefusedKeysAreAbsentAndLaterDigitsTakeTheFreedIdentifiers) {
    struct Case {
        std::vector<unsigned> refused;
        std::vector<int> digits;  // registered, in identifier order
    };
    for (const Case& k : {Case{{51}, {0, 1, 2, 4, 5, 6, 7, 8, 9}},
                          Case{{48, 57}, {1, 2, 3, 4, 5, 6, 7, 8}},
                          Case{{48, 49, 50, 51, 52, 53, 54, 55, 56, 57}, {}}}) {
        SCOPED_TRACE(k.digits.size());
        ProgramHarness t;
        t.Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假"}));
        for (unsigned key : k.refused) t.backend.Hotkeys().SetRefused(key);
        t.Start();
        std::vector<std::pair<int, int>> keys;
        for (const HotkeyEntry& e : t.app->Shared().hotkeys->entries) {
            keys.push_back({e.key, e.identifier});
        }
        EXPECT_EQ(keys, Digits(48, k.digits));
        EXPECT_EQ(t.app->Shared().hotkeys->hookedWindow == nullptr, k.digits.empty())
            << "the procedure is put in place only with the first accepted hotkey";
        EXPECT_TRUE(t.W().选择框启用.Checked());
        EXPECT_EQ(t.backend.MessageBoxes().size(), 1u) << "one notice names the refused digits";
    }
}

TEST_F(HotkeyTest, HotkeyMessagesGoToTheirEntryAndEverythingElseToTheSavedProcedure) {
    // An outer procedure of the test's stands where the notification hook will stand.
    Start();
    std::vector<std::tuple<unsigned, std::uintptr_t, std::intptr_t>> passedOn;
    tk::WindowProc inner;
    app->Context().hotkeys.UnregisterAll();
    inner = W().Window().SetWindowProc([&](std::uintptr_t w, unsigned m, std::uintptr_t wp,
                                           std::intptr_t lp) -> std::intptr_t {
        passedOn.emplace_back(m, wp, lp);
        return tk::Window::CallWindowProc(inner, w, m, wp, lp) + 1000;
    });
    std::vector<std::uintptr_t> handled;
    auto handler = [&](std::uintptr_t, unsigned, std::uintptr_t wp, std::intptr_t) {
        handled.push_back(wp);
        return static_cast<std::intptr_t>(40 + wp);
    };
    for (int key : {65, 66, 67}) Registry().Register(W().Window(), 0, key, handler);

    EXPECT_EQ(W().Window().SendMessage(tk::kWmHotkey, 2, 0), 42);
    EXPECT_EQ(handled, std::vector<std::uintptr_t>{2});
    EXPECT_TRUE(passedOn.empty()) << "a hotkey message is not passed on";
    EXPECT_EQ(W().Window().SendMessage(tk::kWmHotkey, 7, 0), 0) << "no entry 7: ignored";
    EXPECT_EQ(handled.size(), 1u);
    // A message nobody here handles (not the fake taskbar's "TaskbarCreated", which the tray
    // answers by asking the window for its icon).
    EXPECT_EQ(W().Window().SendMessage(0xC200, 5, -6), 1000);
    ASSERT_EQ(passedOn.size(), 1u);
    EXPECT_EQ(passedOn[0], std::make_tuple(0xC200u, std::uintptr_t{5}, std::intptr_t{-6}));

    Registry().UnregisterAll();
    EXPECT_EQ(W().Window().SendMessage(tk::kWmHotkey, 1, 0), 1000)
        << "after the release the saved procedure is in front again";
    EXPECT_EQ(handled.size(), 1u);
}

}  // namespace
