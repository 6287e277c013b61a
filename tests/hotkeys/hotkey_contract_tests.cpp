// The global hotkeys every backend provides: registration, refusal, and presses delivered as
// WM_HOTKEY into the registered window's procedure chain.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/contract/contract_layout.h"
#include "tests/hotkeys/hotkey_driver.h"
#include "toolkit/native_messages.h"
#include "toolkit/window.h"

namespace {

constexpr int kArrivalMs = 3000;  // generous: a press normally arrives within milliseconds
constexpr int kQuietMs = 300;     // long enough for a press that would arrive to have arrived
constexpr unsigned kNumpad7 = 103;

struct HotkeySeen {
    std::string window;
    std::uintptr_t id;
    std::intptr_t lParam;

    bool operator==(const HotkeySeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HotkeySeen& s) {
    return out << s.window << ": id " << s.id << ", key " << (s.lParam >> 16) << ", modifiers "
               << (s.lParam & 0xFFFF);
}

using SeenList = std::vector<HotkeySeen>;

HotkeySeen Hotkey(const std::string& window, std::uintptr_t id, unsigned key) {
    return {window, id, static_cast<std::intptr_t>(key) << 16};
}

class HotkeyTest : public ::testing::Test {
protected:
    void SetUp() override { window = OpenWindow("main"); }

    void TearDown() override {
        for (const auto& [handle, id] : registered) Hotkeys().Unregister(handle, id);
        for (unsigned key : heldElsewhere) Driver().ReleaseElsewhere(key);
        if (numLockOn) Driver().SetNumLock(false);
        onHotkey = nullptr;
        for (auto& w : {&window, &other}) {
            if (*w && (*w)->Exists()) (*w)->Destroy();
        }
        Backend().ProcessPendingEvents();
        window.reset();
        other.reset();
    }

    static tk::Backend& Backend() { return *SharedHotkeyBackend().backend; }
    static HotkeyDriver& Driver() { return *SharedHotkeyBackend().driver; }
    static tk::GlobalHotkeys& Hotkeys() { return Backend().GetHotkeys(); }

    // A window whose chain notes every WM_HOTKEY (and keeps it) under the window's name. A
    // new window may take the keyboard focus: the user goes back to another program, such as
    // the game, where the keys are hotkeys, unless a test says otherwise.
    std::unique_ptr<tk::Window> OpenWindow(const std::string& name) {
        auto opened = std::make_unique<tk::Window>(Backend(), contract::ContractLayout());
        EXPECT_TRUE(opened->Exists());
        auto previous = std::make_shared<tk::WindowProc>();
        *previous = opened->SetWindowProc([this, name, previous](std::uintptr_t w, unsigned m,
                                                                 std::uintptr_t wParam,
                                                                 std::intptr_t lParam) {
            if (m != tk::kWmHotkey)
                return tk::Window::CallWindowProc(*previous, w, m, wParam, lParam);
            seen.push_back({name, wParam, lParam});
            if (auto handler = onHotkey) handler(static_cast<int>(wParam));
            return std::intptr_t{0};
        });
        Backend().ProcessPendingEvents();
        Driver().FocusOtherProgram();
        return opened;
    }

    bool Register(tk::Window& w, int id, unsigned key) {
        bool granted = Hotkeys().Register(w.NativeHandle(), id, 0, key);
        if (granted) registered.push_back({w.NativeHandle(), id});
        return granted;
    }

    void HoldElsewhere(unsigned key) {
        Driver().HoldElsewhere(key);
        heldElsewhere.push_back(key);
    }

    bool WaitForHotkeys(size_t count, int timeoutMs = kArrivalMs) {
        return HandleEventsUntil(
            Backend(), [&] { return seen.size() >= count; }, timeoutMs);
    }

    void SetNumLock() {
        Driver().SetNumLock(true);
        numLockOn = true;
    }

    static std::string Text(tk::Window& w, int control) {
        return w.Edit(w.Layout().controls[control].name).Text();
    }

    // Waits until the box shows `text`; returns what it shows then.
    std::string WaitForText(tk::Window& w, int control, const std::string& text) {
        HandleEventsUntil(
            Backend(), [&] { return Text(w, control) == text; }, kArrivalMs);
        return Text(w, control);
    }

    std::unique_ptr<tk::Window> window, other;
    SeenList seen;
    std::function<void(int id)> onHotkey;
    std::vector<std::pair<std::uintptr_t, int>> registered;
    std::vector<unsigned> heldElsewhere;
    bool numLockOn = false;
};

TEST_F(HotkeyTest, APressArrivesAsWmHotkeyWithItsIdInTheWindowsChain) {
    ASSERT_TRUE(Register(*window, 4, '3'));
    Driver().Press('3');
    ASSERT_TRUE(WaitForHotkeys(1));
    EXPECT_EQ(seen, SeenList{Hotkey("main", 4, '3')});
    Driver().Press('5');
    Driver().Press('3');
    ASSERT_TRUE(WaitForHotkeys(2));
    EXPECT_EQ(seen, (SeenList{Hotkey("main", 4, '3'), Hotkey("main", 4, '3')}))
        << "a key that is no hotkey arrives as nothing";
}

TEST_F(HotkeyTest, AKeyAnotherProgramHoldsIsRefusedAndTheOthersStillWork) {
    HoldElsewhere('7');
    EXPECT_FALSE(Register(*window, 1, '7'));
    ASSERT_TRUE(Register(*window, 2, '8'));
    Driver().Press('8');
    ASSERT_TRUE(WaitForHotkeys(1));
    EXPECT_EQ(seen, SeenList{Hotkey("main", 2, '8')});
    Driver().ReleaseElsewhere('7');
    heldElsewhere.clear();
    EXPECT_TRUE(Register(*window, 1, '7')) << "free again once the other program let go";
}

TEST_F(HotkeyTest, AKeyThisProgramHoldsIsRefusedUnderAnotherIdOrWindow) {
    ASSERT_TRUE(Register(*window, 1, '1'));
    EXPECT_FALSE(Register(*window, 2, '1'));
    other = OpenWindow("other");
    EXPECT_FALSE(Register(*other, 1, '1'));
    Driver().Press('1');
    ASSERT_TRUE(WaitForHotkeys(1));
    EXPECT_EQ(seen, SeenList{Hotkey("main", 1, '1')});
}

TEST_F(HotkeyTest, UnregisterReleasesTheKey) {
    ASSERT_TRUE(Register(*window, 1, '2'));
    Hotkeys().Unregister(window->NativeHandle(), 1);
    Hotkeys().Unregister(window->NativeHandle(), 9);  // never registered: nothing happens
    Driver().Press('2');
    EXPECT_FALSE(WaitForHotkeys(1, kQuietMs)) << "a released key arrives as nothing";
    other = OpenWindow("other");
    ASSERT_TRUE(Register(*other, 5, '2'));
    Driver().Press('2');
    ASSERT_TRUE(WaitForHotkeys(1));
    EXPECT_EQ(seen, SeenList{Hotkey("other", 5, '2')});
}

TEST_F(HotkeyTest, RegisteringAnIdAgainMovesItToTheNewKey) {
    ASSERT_TRUE(Register(*window, 1, '1'));
    ASSERT_TRUE(Register(*window, 1, '2'));
    Driver().Press('1');
    Driver().Press('2');
    ASSERT_TRUE(WaitForHotkeys(1));
    EXPECT_EQ(seen, SeenList{Hotkey("main", 1, '2')});
    EXPECT_TRUE(Register(*window, 2, '1')) << "the old key is free";
}

TEST_F(HotkeyTest, AWindowsHotkeysGoWithTheWindow) {
    other = OpenWindow("other");
    ASSERT_TRUE(Register(*other, 1, '6'));
    other->Destroy();
    Backend().ProcessPendingEvents();
    ASSERT_FALSE(other->Exists());
    ASSERT_TRUE(Register(*window, 1, '6'));
    Driver().Press('6');
    ASSERT_TRUE(WaitForHotkeys(1));
    EXPECT_EQ(seen, SeenList{Hotkey("main", 1, '6')});
}

TEST_F(HotkeyTest, KeysPressedBeforeOrWhileAHandlerRunsArriveWhenItHandlesEvents) {
    // As while a code is typed: the handler lets events through between its letters, and
    // presses must reach it then, not queue up until it ends. One key was pressed right
    // behind the first, before anything was handled; one is pressed while it runs.
    for (int id = 1; id <= 3; ++id) ASSERT_TRUE(Register(*window, id, '0' + id));
    bool secondInside = false, thirdInside = false;
    onHotkey = [&](int id) {
        if (id != 1) return;
        secondInside = WaitForHotkeys(2);
        Driver().Press('3');
        thirdInside = WaitForHotkeys(3);
    };
    Driver().Tap('1');
    Driver().Tap('2');
    ASSERT_TRUE(WaitForHotkeys(3));
    EXPECT_TRUE(secondInside) << "the key pressed before waited for the handler to end";
    EXPECT_TRUE(thirdInside) << "the key pressed meanwhile waited for the handler to end";
    EXPECT_EQ(seen,
              (SeenList{Hotkey("main", 1, '1'), Hotkey("main", 2, '2'), Hotkey("main", 3, '3')}));
}

// Inside the program a hotkey's key is a key like any other: the control with the keyboard
// focus takes it, in whichever window of the program, and no hotkey fires.
TEST_F(HotkeyTest, WithAWindowOfTheProgramFocusedTheFocusedBoxTakesTheKeyAndNoHotkeyFires) {
    ASSERT_TRUE(Register(*window, 4, '3'));
    ASSERT_TRUE(Register(*window, 5, kNumpad7));
    other = OpenWindow("other");
    SetNumLock();
    struct Case {
        tk::Window* w;
        int control;
        unsigned key;
        std::string text;  // the box's text afterwards
    };
    for (const Case& k : {Case{window.get(), contract::kEdit, '3', "3"},
                          Case{window.get(), contract::kEdit, kNumpad7, "37"},
                          Case{window.get(), contract::kSpin, '3', "1003"},
                          Case{other.get(), contract::kSecondEdit, kNumpad7, "7"}}) {
        Driver().FocusControl(*k.w, k.control);
        Driver().Press(k.key);
        EXPECT_EQ(WaitForText(*k.w, k.control, k.text), k.text)
            << "key " << k.key << " into control " << k.control;
    }
    EXPECT_FALSE(WaitForHotkeys(1, kQuietMs)) << "a hotkey fired inside the program: " << seen[0];
}

TEST_F(HotkeyTest, BackInAnotherProgramTheSameKeysAreHotkeysAgain) {
    ASSERT_TRUE(Register(*window, 4, '3'));
    ASSERT_TRUE(Register(*window, 5, kNumpad7));
    SetNumLock();
    Driver().FocusControl(*window, contract::kEdit);
    Driver().Press('3');
    ASSERT_EQ(WaitForText(*window, contract::kEdit, "3"), "3");
    Driver().FocusOtherProgram();
    Driver().Press('3');
    Driver().Press(kNumpad7);
    ASSERT_TRUE(WaitForHotkeys(2));
    EXPECT_EQ(seen, (SeenList{Hotkey("main", 4, '3'), Hotkey("main", 5, kNumpad7)}));
    EXPECT_EQ(Text(*window, contract::kEdit), "3") << "the box took a key meanwhile";
}

}  // namespace
