// The key sender against a live X server whose keyboard layout changes while the sender runs:
// keys follow the new layout, a key held across the change comes up where it went down, and
// the keycodes lent to keys a layout lacks are given back only while they are still lent, and
// the key guardian is told of each loan before it is made and once it has ended.
#include "toolkit/x11/x11_key_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "tests/hotkeys/x11_test_display.h"
// Xlib after the toolkit: its macros clash with names there.
#include <X11/keysym.h>

namespace {

using Keys = std::vector<KeySeen>;
using Row = std::vector<KeySym>;
using Told = std::vector<std::pair<tk::LentKeycode, bool>>;

constexpr unsigned kY = 'Y', kZ = 'Z', kA = 'A', kQ = 'Q', kF7 = 0x76;
constexpr auto kArrival = std::chrono::seconds(3);
constexpr auto kStep = std::chrono::milliseconds(10);
// Long enough for the server's news of a change to reach the sender's connection, as it has
// long reached it when a player switches layouts and then presses a digit.
constexpr auto kNewsDelay = std::chrono::milliseconds(100);

// Xvfb resets its keymap when its last client goes: one connection stays for the whole run,
// so that each test starts from the layout the previous one restored.
void KeepTheServerFromResetting() {
    static X11TestDisplay keeper;
}

class X11KeySenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeepTheServerFromResetting();
        x.OpenFocusWindow();
        sender = std::make_unique<tk::qt::X11KeySender>();
        sender->SetLentKeycodeWatcher([this](const tk::LentKeycode& loan, bool lent) {
            told.emplace_back(loan, lent);
            if (lent) rowsWhenLent.push_back(ReadRow(loan.code));
        });
    }

    void TearDown() override {
        sender.reset();  // gives back what it still has lent
        for (const auto& [keycode, row] : saved) SetRow(keycode, row);
        XSync(x.Get(), False);
    }

    Row ReadRow(KeyCode keycode) {
        int perKeycode = 0;
        KeySym* syms = XGetKeyboardMapping(x.Get(), keycode, 1, &perKeycode);
        Row row(syms, syms + perKeycode);
        XFree(syms);
        return row;
    }

    void SetRow(KeyCode keycode, Row row) {
        XChangeKeyboardMapping(x.Get(), keycode, static_cast<int>(row.size()), row.data(), 1);
    }

    // Changes the layout as a layout switcher would: the keycode now gives this keysym alone.
    void Assign(KeyCode keycode, KeySym keysym) {
        Row row = ReadRow(keycode);
        saved.emplace(keycode, row);  // the first state is the one to restore
        Row changed(row.size(), NoSymbol);
        changed[0] = keysym;
        SetRow(keycode, changed);
    }

    void LayoutChanged() {
        XSync(x.Get(), False);
        std::this_thread::sleep_for(kNewsDelay);
    }

    void Type(unsigned virtualKey) {
        sender->Send(virtualKey, false);
        sender->Send(virtualKey, true);
    }

    // The key events that reached the focus window, once `count` have come.
    Keys Seen(size_t count) {
        Keys keys;
        const auto deadline = std::chrono::steady_clock::now() + kArrival;
        while (keys.size() < count && std::chrono::steady_clock::now() < deadline) {
            Keys more = x.TakeKeys();
            keys.insert(keys.end(), more.begin(), more.end());
            if (keys.size() < count) std::this_thread::sleep_for(kStep);
        }
        return keys;
    }

    KeyCode SpareKeycodeHolding(KeySym keysym) {
        int first = 0, last = 0;
        XDisplayKeycodes(x.Get(), &first, &last);
        for (int k = first; k <= last; ++k) {
            if (ReadRow(static_cast<KeyCode>(k))[0] == keysym) return static_cast<KeyCode>(k);
        }
        return 0;
    }

    X11TestDisplay x;
    std::unique_ptr<tk::qt::X11KeySender> sender;
    std::map<KeyCode, Row> saved;
    Told told;  // the guardian's news
    std::vector<Row> rowsWhenLent;
};

TEST_F(X11KeySenderTest, LettersFollowALayoutChangedWhileTheSenderRuns) {
    const KeyCode y = x.KeycodeOf(XK_y), z = x.KeycodeOf(XK_z);
    ASSERT_NE(y, 0);
    ASSERT_NE(z, 0);
    Type(kY);
    Type(kZ);
    EXPECT_EQ(Seen(4), (Keys{{true, "y"}, {false, "y"}, {true, "z"}, {false, "z"}}));

    // Y and Z change places, as they do between a US and a German keyboard.
    Assign(y, XK_z);
    Assign(z, XK_y);
    LayoutChanged();
    Type(kY);
    Type(kZ);
    Type(kA);
    EXPECT_EQ(
        Seen(6),
        (Keys{{true, "y"}, {false, "y"}, {true, "z"}, {false, "z"}, {true, "a"}, {false, "a"}}));
}

TEST_F(X11KeySenderTest, AKeyHeldAcrossALayoutChangeComesUpWhereItWentDown) {
    const KeyCode y = x.KeycodeOf(XK_y), z = x.KeycodeOf(XK_z);
    sender->Send(kY, false);
    EXPECT_EQ(Seen(1), (Keys{{true, "y"}}));
    Assign(y, XK_z);
    Assign(z, XK_y);
    LayoutChanged();
    Type(kA);  // the sender reads the new layout before this press
    sender->Send(kY, true);
    // Named by the new layout: the keycode that went down now gives z. Released on the
    // keycode that gives y now, the key that went down would stay down.
    EXPECT_EQ(Seen(3), (Keys{{true, "a"}, {false, "a"}, {false, "z"}}));
}

TEST_F(X11KeySenderTest, AKeyTheNewLayoutLacksBorrowsAKeycodeAndGivesItBack) {
    const KeyCode q = x.KeycodeOf(XK_q);
    Type(kQ);
    EXPECT_EQ(Seen(2), (Keys{{true, "q"}, {false, "q"}}));
    Assign(q, NoSymbol);
    LayoutChanged();
    Type(kQ);
    EXPECT_EQ(Seen(2), (Keys{{true, "q"}, {false, "q"}}));
    const KeyCode lent = SpareKeycodeHolding(XK_q);
    EXPECT_NE(lent, 0) << "q came on a lent keycode";
    Type(kA);
    EXPECT_EQ(Seen(2), (Keys{{true, "a"}, {false, "a"}}));
    if (lent) {
        EXPECT_EQ(ReadRow(lent)[0], static_cast<KeySym>(NoSymbol)) << "given back";
    }
    const tk::LentKeycode loan{lent, XK_q, NoSymbol};
    EXPECT_EQ(told, (Told{{loan, true}, {loan, false}}));
    ASSERT_EQ(rowsWhenLent.size(), 1u);
    EXPECT_EQ(rowsWhenLent[0][0], static_cast<KeySym>(NoSymbol)) << "told before the change";
}

TEST_F(X11KeySenderTest, AKeyTheNewLayoutGainsLeavesItsLoanAndComesOnItsOwnKeycode) {
    const KeyCode f7 = x.KeycodeOf(XK_F7);
    ASSERT_NE(f7, 0);
    Assign(f7, NoSymbol);
    LayoutChanged();
    Type(kF7);
    EXPECT_EQ(Seen(2), (Keys{{true, "F7"}, {false, "F7"}}));
    const KeyCode lent = SpareKeycodeHolding(XK_F7);
    ASSERT_NE(lent, 0);
    ASSERT_NE(lent, f7);

    Assign(f7, XK_F7);
    LayoutChanged();
    Type(kF7);
    EXPECT_EQ(Seen(2), (Keys{{true, "F7"}, {false, "F7"}}));
    EXPECT_EQ(ReadRow(lent)[0], static_cast<KeySym>(NoSymbol)) << "the loan was given back";
    EXPECT_EQ(ReadRow(f7)[0], static_cast<KeySym>(XK_F7));
}

TEST_F(X11KeySenderTest, ALentKeycodeANewLayoutTookIsNotGivenBack) {
    const KeyCode f7 = x.KeycodeOf(XK_F7);
    ASSERT_NE(f7, 0);
    Assign(f7, NoSymbol);
    LayoutChanged();
    Type(kF7);  // the loan stays until the next key
    EXPECT_EQ(Seen(2), (Keys{{true, "F7"}, {false, "F7"}}));
    const KeyCode lent = SpareKeycodeHolding(XK_F7);
    ASSERT_NE(lent, 0);

    Assign(lent, XK_F20);  // the new layout has a key there
    LayoutChanged();
    Type(kA);
    EXPECT_EQ(Seen(2), (Keys{{true, "a"}, {false, "a"}}));
    EXPECT_EQ(ReadRow(lent)[0], static_cast<KeySym>(XK_F20)) << "the new layout's key stays";
    // Told once that the loan has ended: the guardian must not give the keycode back either.
    const tk::LentKeycode loan{lent, XK_F7, NoSymbol};
    EXPECT_EQ(told, (Told{{loan, true}, {loan, false}}));
}

}  // namespace
