// What only X11 can get wrong about global hotkeys: the lock keys, partial grabs, the
// keyboard grab a press starts, auto-repeat and keys that move to another keycode.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/contract/contract_layout.h"
#include "tests/hotkeys/hotkey_driver.h"
#include "tests/hotkeys/x11_test_display.h"
#include "tests/support/qt_user_input.h"
#include "toolkit/key_sender.h"
#include "toolkit/native_messages.h"
#include "toolkit/posix/thread_scheduling.h"
#include "toolkit/window.h"
// Xlib after the toolkit: its macros clash with names there.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

constexpr int kArrivalMs = 3000;
constexpr int kQuietMs = 200;
constexpr unsigned kDigit3 = '3', kDigit4 = '4', kDigit5 = '5', kDigit7 = '7';
constexpr unsigned kNumpad5 = 101;

// While it lives, a held key repeats after 100 ms, every 30 ms; the rate before comes back.
class FastAutoRepeat {
public:
    explicit FastAutoRepeat(Display* display) : display_(display) {
        XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &delay_, &interval_);
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, 100, 30);
        XAutoRepeatOn(display_);
        XSync(display_, False);
    }
    ~FastAutoRepeat() {
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, delay_, interval_);
        XSync(display_, False);
    }
    FastAutoRepeat(const FastAutoRepeat&) = delete;
    FastAutoRepeat& operator=(const FastAutoRepeat&) = delete;

private:
    Display* display_;
    unsigned delay_ = 0, interval_ = 0;
};

class X11HotkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<tk::Window>(Backend(), contract::ContractLayout());
        window->SetWindowProc(
            [this](std::uintptr_t, unsigned m, std::uintptr_t id, std::intptr_t) -> std::intptr_t {
                if (m != tk::kWmHotkey) return 0;
                ids.push_back(static_cast<int>(id));
                if (auto handler = onHotkey) handler();
                return 0;
            });
        HandleEventsUntil(
            Backend(), [] { return false; }, 100);  // the window is up
        x.OpenFocusWindow();
    }

    void TearDown() override {
        for (int id : registered) Hotkeys().Unregister(window->NativeHandle(), id);
        x.SetLocks(false, false);
        window->Destroy();
        Backend().ProcessPendingEvents();
    }

    static tk::Backend& Backend() { return *SharedHotkeyBackend().backend; }
    static tk::GlobalHotkeys& Hotkeys() { return Backend().GetHotkeys(); }

    // Holds the key down for `ms` while events are handled, then lets it up and lets the
    // events settle.
    void HoldKey(KeyCode key, int ms) {
        x.Key(key, true);
        HandleEventsUntil(
            Backend(), [] { return false; }, ms);
        x.Key(key, false);
        HandleEventsUntil(
            Backend(), [] { return false; }, kQuietMs);
    }

    bool Register(int id, unsigned key) {
        bool granted = Hotkeys().Register(window->NativeHandle(), id, 0, key);
        if (granted) registered.push_back(id);
        return granted;
    }

    void Tap(KeyCode keycode) {
        x.Key(keycode, true);
        x.Key(keycode, false);
    }

    bool WaitForHotkeys(size_t count, int timeoutMs = kArrivalMs) {
        return HandleEventsUntil(
            Backend(), [&] { return ids.size() >= count; }, timeoutMs);
    }

    X11TestDisplay x;
    std::unique_ptr<tk::Window> window;
    std::vector<int> ids;
    std::vector<int> registered;
    std::function<void()> onHotkey;
};

using Keys = std::vector<KeySeen>;

bool operator==(const tk::posix::ThreadScheduling& a, const tk::posix::ThreadScheduling& b) {
    return a.policy == b.policy && a.priority == b.priority && a.nice == b.nice;
}

TEST_F(X11HotkeyTest, ADigitsHandlerRunsOnTimeFromThePressAndTheThreadIsBackAfter) {
    // What being on time means here (round-robin as root, a lower nice or nothing elsewhere).
    const tk::posix::ThreadScheduling normal = tk::posix::CurrentThreadScheduling();
    tk::posix::ThreadScheduling onTime;
    {
        auto guard = Backend().KeepOnTime();
        onTime = tk::posix::CurrentThreadScheduling();
    }
    ASSERT_TRUE(tk::posix::CurrentThreadScheduling() == normal);
    ASSERT_TRUE(Register(4, kDigit4));
    std::vector<tk::posix::ThreadScheduling> seen;
    onHotkey = [&] { seen.push_back(tk::posix::CurrentThreadScheduling()); };
    Tap(x.KeycodeOf(XK_4));
    ASSERT_TRUE(WaitForHotkeys(1));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0] == onTime) << "policy " << seen[0].policy << " nice " << seen[0].nice;
    EXPECT_TRUE(tk::posix::CurrentThreadScheduling() == normal);
}

TEST_F(X11HotkeyTest, ARefusedKeyLeavesNoneOfItsGrabsBehind) {
    // The other client holds the key only with Caps Lock on: the plain grab would succeed.
    KeyCode keycode = x.KeycodeOf(XK_4);
    ASSERT_TRUE(x.Grab(keycode, LockMask));
    EXPECT_FALSE(Register(1, kDigit4));
    x.Ungrab(keycode, LockMask);
    X11TestDisplay third;
    for (unsigned state : {0u, x.NumLockMask(), x.NumLockMask() | LockMask}) {
        EXPECT_TRUE(third.Grab(keycode, state)) << "state " << state << " was left grabbed";
        third.Ungrab(keycode, state);
    }
}

TEST_F(X11HotkeyTest, LocksDoNotMatterToDigitsAndNumLockDecidesForKeypadDigits) {
    ASSERT_TRUE(Register(3, kDigit3));
    ASSERT_TRUE(Register(9, kNumpad5));
    struct Case {
        unsigned key;
        bool capsLock, numLock;
        int expectedId;  // 0: no hotkey, the key reaches the focused window
    };
    for (Case k : {Case{kDigit3, false, false, 3}, Case{kDigit3, true, false, 3},
                   Case{kDigit3, false, true, 3}, Case{kDigit3, true, true, 3},
                   Case{kNumpad5, false, true, 9}, Case{kNumpad5, true, true, 9},
                   Case{kNumpad5, false, false, 0}, Case{kNumpad5, true, false, 0}}) {
        ids.clear();
        x.SetLocks(k.capsLock, k.numLock);
        x.TakeKeys();
        Tap(x.KeycodeOfVirtualKey(k.key));
        bool arrived = WaitForHotkeys(1, k.expectedId ? kArrivalMs : kQuietMs);
        std::string what = "key " + std::to_string(k.key) + (k.capsLock ? " Caps" : "") +
                           (k.numLock ? " Num" : "");
        Keys reached = x.TakeKeys();
        if (k.expectedId) {
            EXPECT_TRUE(arrived && ids == std::vector<int>{k.expectedId}) << what;
            EXPECT_TRUE(std::none_of(reached.begin(), reached.end(),
                                     [](const KeySeen& key) { return key.press; }))
                << what << ": the press reached the focused window";
        } else {
            EXPECT_FALSE(arrived) << what;
            EXPECT_EQ(reached, (Keys{{true, "KP_Begin"}, {false, "KP_Begin"}}))
                << what << ": without Num Lock the keypad key keeps working";
        }
    }
}

TEST_F(X11HotkeyTest, ALetterSentByTheHandlerReachesTheFocusedWindow) {
    // A code is typed while the digit is still down, the moment its press arrives.
    ASSERT_TRUE(Register(5, kDigit5));
    KeyCode letter = x.KeycodeOf(XK_a);
    onHotkey = [&] {
        x.Key(letter, true);
        x.Key(letter, false);
    };
    KeyCode digit = x.KeycodeOf(XK_5);
    x.Key(digit, true);
    ASSERT_TRUE(WaitForHotkeys(1));
    x.Key(digit, false);
    EXPECT_EQ(x.TakeKeys(), (Keys{{true, "a"}, {false, "a"}, {false, "5"}}));
}

TEST_F(X11HotkeyTest, KeysSentWhileADigitIsDownAndUnreadReachTheFocusedWindow) {
    // A letter's hold reads no events: a digit pressed meanwhile grabs the whole keyboard
    // for the program until its press is read. The letter's release and the next press
    // still go to the focused window, whichever key the digit is.
    ASSERT_TRUE(Register(5, kDigit5));
    ASSERT_TRUE(Register(9, kNumpad5));
    x.SetLocks(false, true);
    tk::KeySender& keys = Backend().GetKeySender();
    for (unsigned digit : {kDigit5, kNumpad5}) {
        ids.clear();
        x.TakeKeys();
        // The keys go out on the program's own connection: the pauses let the server take
        // them before the digit goes down and before it comes up (which ends the grab).
        const auto serverTakesThem = std::chrono::milliseconds(kQuietMs);
        keys.Send('B', false);
        std::this_thread::sleep_for(serverTakesThem);
        x.Key(x.KeycodeOfVirtualKey(digit), true);
        keys.Send('B', true);
        keys.Send('C', false);
        keys.Send('C', true);
        std::this_thread::sleep_for(serverTakesThem);
        x.Key(x.KeycodeOfVirtualKey(digit), false);
        EXPECT_TRUE(WaitForHotkeys(1)) << "the digit " << digit << " was lost";
        Keys reached = x.TakeKeys();
        Keys letters;
        std::copy_if(reached.begin(), reached.end(), std::back_inserter(letters),
                     [](const KeySeen& key) { return key.keysym == "b" || key.keysym == "c"; });
        EXPECT_EQ(letters, (Keys{{true, "b"}, {false, "b"}, {true, "c"}, {false, "c"}}))
            << "digit " << digit;
    }
}

TEST_F(X11HotkeyTest, AHeldKeyIsOnePressAndOnlyItsReleaseReachesTheFocusedWindow) {
    ASSERT_TRUE(Register(4, kDigit4));
    {
        FastAutoRepeat repeat(x.Get());
        HoldKey(x.KeycodeOf(XK_4), 600);  // some 16 repeats
        EXPECT_EQ(ids, std::vector<int>{4}) << "the server's repeats of a held key are no presses";
        // Pressed again, it is a new press, however soon.
        HoldKey(x.KeycodeOf(XK_4), 20);
    }
    EXPECT_EQ(ids, (std::vector<int>{4, 4}));
    EXPECT_EQ(x.TakeKeys(), (Keys{{false, "4"}, {false, "4"}}));
}

TEST_F(X11HotkeyTest, AHeldKeyInTheProgramsOwnWindowRepeatsItsCharacterThere) {
    ASSERT_TRUE(Register(4, kDigit4));
    auto* surface = reinterpret_cast<QWidget*>(window->NativeHandle());
    XSetInputFocus(x.Get(), surface->winId(), RevertToParent, CurrentTime);
    XSync(x.Get(), False);
    ASSERT_EQ(tk::qt::user::FocusControl(window->NativeHandle(), contract::kEdit), "");
    {
        FastAutoRepeat repeat(x.Get());
        HoldKey(x.KeycodeOf(XK_4), 600);
    }
    std::string typed = window->Edit("edit").Text();
    EXPECT_GE(typed.size(), 4u) << "one character and repeats every 30 ms after 100 ms";
    EXPECT_EQ(typed, std::string(typed.size(), '4'));
    EXPECT_EQ(ids, std::vector<int>{}) << "a hotkey fired inside the program";
    EXPECT_EQ(x.TakeKeys(), Keys{}) << "the key reached the other client's window";
}

TEST_F(X11HotkeyTest, AKeyMovedToAnotherKeycodeStaysAHotkey) {
    ASSERT_TRUE(Register(7, kDigit7));
    KeyCode home = x.KeycodeOf(XK_7);
    // A keycode with no keysym at all takes the digit; its old keycode loses it.
    int first = 0, last = 0, perKeycode = 0;
    XDisplayKeycodes(x.Get(), &first, &last);
    KeyCode spare = 0;
    for (int k = last; k >= first && !spare; --k) {
        KeySym* syms = XGetKeyboardMapping(x.Get(), static_cast<KeyCode>(k), 1, &perKeycode);
        bool empty = true;
        for (int i = 0; i < perKeycode; ++i) empty = empty && syms[i] == NoSymbol;
        XFree(syms);
        if (empty) spare = static_cast<KeyCode>(k);
    }
    ASSERT_NE(spare, 0) << "no unused keycode";
    KeySym* saved = XGetKeyboardMapping(x.Get(), home, 1, &perKeycode);
    std::vector<KeySym> homeRow(saved, saved + perKeycode);
    XFree(saved);
    std::vector<KeySym> digitRow(perKeycode, NoSymbol), emptyRow(perKeycode, NoSymbol);
    digitRow[0] = XK_7;
    XChangeKeyboardMapping(x.Get(), spare, perKeycode, digitRow.data(), 1);
    XChangeKeyboardMapping(x.Get(), home, perKeycode, emptyRow.data(), 1);
    XSync(x.Get(), False);
    HandleEventsUntil(
        Backend(), [] { return false; }, kQuietMs);  // the mapping news arrives

    Tap(spare);
    bool arrivedMoved = WaitForHotkeys(1);

    XChangeKeyboardMapping(x.Get(), home, perKeycode, homeRow.data(), 1);
    XChangeKeyboardMapping(x.Get(), spare, perKeycode, emptyRow.data(), 1);
    XSync(x.Get(), False);
    HandleEventsUntil(
        Backend(), [] { return false; }, kQuietMs);
    Tap(home);
    bool arrivedBack = WaitForHotkeys(2);
    EXPECT_TRUE(arrivedMoved) << "the digit on its new keycode";
    EXPECT_TRUE(arrivedBack) << "the digit back on its own keycode";
    EXPECT_EQ(ids, (std::vector<int>{7, 7}));
}

TEST_F(X11HotkeyTest, AWindowTheProgramShowsLeavesTheFocusWithAClientThatTookItSince) {
    // The program shows a window, and before it has handled the server's notice that the
    // window is mapped, the player has gone on to the game. The window taking the keyboard
    // back then would send the next digit into the program instead of typing a code.
    for (int round = 0; round < 10; ++round) {
        tk::Window shown(Backend(), contract::ContractLayout());
        x.OpenFocusWindow();  // at once, in the same millisecond as often as not
        HandleEventsUntil(
            Backend(), [] { return false; }, 100);  // the window is mapped and exposed
        EXPECT_EQ(x.CurrentFocus(), x.FocusWindow()) << "round " << round;
        shown.Destroy();
        Backend().ProcessPendingEvents();
    }
    // With nobody taking the focus meanwhile, a new window gets it, as on Windows.
    tk::Window shown(Backend(), contract::ContractLayout());
    const auto xWindow = reinterpret_cast<QWidget*>(shown.NativeHandle())->winId();
    EXPECT_TRUE(HandleEventsUntil(
        Backend(), [&] { return x.CurrentFocus() == xWindow; }, kArrivalMs));
    shown.Destroy();
    Backend().ProcessPendingEvents();
    x.OpenFocusWindow();
}

TEST_F(X11HotkeyTest, APressThatCameWhileTheProgramShowedAWindowIsStillAHotkey) {
    // The hotkeys share their X connection with the activation of shown windows, whose round
    // trips read what waits on it: a press read there must still reach its handler, though
    // the socket has nothing more to tell of it.
    ASSERT_TRUE(Register(3, kDigit3));
    Tap(x.KeycodeOf(XK_3));  // the server has sent the press: it waits unread
    tk::Window shown(Backend(), contract::ContractLayout());
    x.OpenFocusWindow();  // the player stays in the game: the press is no key for our window
    EXPECT_TRUE(WaitForHotkeys(1));
    EXPECT_EQ(ids, (std::vector<int>{3}));
    shown.Destroy();
    Backend().ProcessPendingEvents();
}

}  // namespace
