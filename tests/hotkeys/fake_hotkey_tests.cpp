// What the in-memory hotkeys record and how a test presses keys with them.
#include <gtest/gtest.h>

#include "tests/contract/contract_layout.h"
#include "tests/hotkeys/hotkey_driver.h"
#include "toolkit/fake/fake_backend.h"
#include "toolkit/native_messages.h"
#include "toolkit/window.h"

namespace {

using Kind = tk::HotkeyCall::Kind;

class FakeHotkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<tk::Window>(Fake(), contract::ContractLayout());
        handle = window->NativeHandle();
        window->SetWindowProc(
            [this](std::uintptr_t, unsigned m, std::uintptr_t id, std::intptr_t) -> std::intptr_t {
                if (m == tk::kWmHotkey) ids.push_back(static_cast<int>(id));
                return 0;
            });
        Fake().FocusOtherProgram();  // as in the game: the keys are hotkeys there
    }
    void TearDown() override {
        for (const tk::HotkeyBinding& b : Fake().Hotkeys().Active()) {
            Fake().GetHotkeys().Unregister(b.window, b.id);
        }
        window.reset();  // the owner lets go: the in-memory window goes at once
    }

    static tk::FakeBackend& Fake() {
        return static_cast<tk::FakeBackend&>(*SharedHotkeyBackend().backend);
    }

    std::unique_ptr<tk::Window> window;
    std::uintptr_t handle = 0;
    std::vector<int> ids;
};

TEST_F(FakeHotkeyTest, RegistrationsAndReleasesAreRecordedInOrderWithTheirOutcome) {
    tk::GlobalHotkeys& hotkeys = Fake().GetHotkeys();
    size_t before = Fake().Hotkeys().Calls().size();
    Fake().Hotkeys().SetRefused(49);
    EXPECT_TRUE(hotkeys.Register(handle, 1, 0, 48));
    EXPECT_FALSE(hotkeys.Register(handle, 2, 0, 49));
    EXPECT_TRUE(hotkeys.Register(handle, 2, tk::kHotkeyShift, 50));
    hotkeys.Unregister(handle, 1);
    Fake().Hotkeys().SetRefused(49, false);

    std::vector<tk::HotkeyCall> calls(Fake().Hotkeys().Calls().begin() + before,
                                      Fake().Hotkeys().Calls().end());
    EXPECT_EQ(calls, (std::vector<tk::HotkeyCall>{
                         {Kind::Register, handle, 1, 0, 48, true},
                         {Kind::Register, handle, 2, 0, 49, false},
                         {Kind::Register, handle, 2, tk::kHotkeyShift, 50, true},
                         {Kind::Unregister, handle, 1},
                     }));
    EXPECT_EQ(Fake().Hotkeys().Active(),
              (std::vector<tk::HotkeyBinding>{{handle, 2, tk::kHotkeyShift, 50}}));
}

TEST_F(FakeHotkeyTest, PressHotkeyTellsWhetherAHotkeyCaughtTheKey) {
    ASSERT_TRUE(Fake().GetHotkeys().Register(handle, 3, 0, 98));
    EXPECT_TRUE(Fake().PressHotkey(98));
    EXPECT_FALSE(Fake().PressHotkey(99)) << "no hotkey";
    EXPECT_FALSE(Fake().PressHotkey(98, tk::kHotkeyControl)) << "modifiers must match";
    EXPECT_EQ(ids, std::vector<int>{3});
}

TEST_F(FakeHotkeyTest, AQueuedPressArrivesWhenPendingEventsAreHandled) {
    ASSERT_TRUE(Fake().GetHotkeys().Register(handle, 1, 0, 48));
    Fake().Hotkeys().QueuePress(48);
    EXPECT_EQ(ids, std::vector<int>{}) << "not before events are handled";
    Fake().ProcessPendingEvents();
    EXPECT_EQ(ids, std::vector<int>{1});
    Fake().Hotkeys().QueuePress(48);
    Fake().AnswerNextMessageBox(1);
    Fake().NativeMessageBox("文本", "标题", 0);
    EXPECT_EQ(ids, (std::vector<int>{1, 1})) << "events keep arriving while a box is open";
}

// Where the keyboard focus is decides whether a press is a hotkey: windows of the program
// gain and lose it as on a desktop, and a message box holds it while it is open.
TEST_F(FakeHotkeyTest, TheFocusFollowsTheWindowsAsOnADesktop) {
    ASSERT_TRUE(Fake().GetHotkeys().Register(handle, 1, 0, 48));
    tk::FakeWindow* fake = Fake().LiveWindows().back();
    std::vector<int> expected;
    auto press = [&](bool hotkey, const char* after) {
        EXPECT_EQ(Fake().PressHotkey(48), hotkey) << after;
        if (hotkey) expected.push_back(1);
    };
    press(true, "another program has the focus");
    fake->Click(contract::kEdit);
    press(false, "a click into the window");
    window->SetVisible(false);
    press(true, "the window hidden");
    window->SetVisible(true);
    press(false, "the window shown");
    window->SetState(2);
    press(true, "the window minimised");
    window->Activate();
    press(false, "the window activated");
    Fake().AnswerNextMessageBox([&](const tk::FakeMessageBox&) {
        press(false, "a message box open");
        return 1;
    });
    Fake().NativeMessageBox("文本", "标题", 0);
    press(false, "the box closed: the window has the focus again");
    Fake().AnswerNextMessageBox([&](const tk::FakeMessageBox&) {
        Fake().FocusOtherProgram();
        press(true, "the user went to another program while the box was open");
        return 1;
    });
    Fake().NativeMessageBox("文本", "标题", 0);
    press(true, "the box closed while another program had the focus");
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(window->Edit("edit").Text(), "0000") << "the presses inside the window";
}

}  // namespace
