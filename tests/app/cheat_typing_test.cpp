// Typing a slot's code when its digit is pressed: the key events with their holds and
// pauses on a virtual clock, the draws of a seeded random source, the sounds, and the busy
// refusal.
#include "typing/cheat_typing.h"

#include <algorithm>

#include "resources/embedded.h"
#include "tests/app/program_fixture.h"
#include "toolkit/random.h"

namespace {

using tk::SentKey;
constexpr std::uint64_t kSeed = 12345;

class CheatTypingTest : public ProgramTest {
protected:
    // Starts with main-keyboard hotkeys, sounds on and the mode and boxes given; the player
    // then switches to the game.
    void StartTyping(int mode, const char* pressBox = "100", const char* releaseBox = "300",
                     const char* startBox = "100", const char* endBox = "300") {
        Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假", "每个字母间歇", std::to_string(mode),
                                             "起始值", startBox, "终止值", endBox}));
        Start(std::make_unique<tk::ClockSeededRandom>(kSeed));
        W().编辑框按下.SetText(pressBox);
        W().编辑框放开.SetText(releaseBox);
        backend.FocusOtherProgram();
    }
    void SetCode(int slot, const std::string& code) { W().列表框秘籍列表.SetCell(slot, 1, code); }
    const std::vector<SentKey>& Keys() { return backend.Keys().Sent(); }
    std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        for (const std::string& clip : backend.Sounds().played) {
            names.push_back(clip == res::BusySound()     ? "busy"
                            : clip == res::LetterSound() ? "letter"
                            : clip == res::DoneSound()   ? "done"
                                                         : "?");
        }
        return names;
    }
    // Holds (release - press) and pauses (next press - release) of the typed keys.
    std::vector<std::int64_t> Holds() {
        std::vector<std::int64_t> holds;
        for (size_t i = 0; i + 1 < Keys().size(); i += 2) {
            holds.push_back(Keys()[i + 1].atMs - Keys()[i].atMs);
        }
        return holds;
    }
    std::vector<std::int64_t> Pauses() {
        std::vector<std::int64_t> pauses;
        for (size_t i = 1; i + 1 < Keys().size(); i += 2) {
            pauses.push_back(Keys()[i + 1].atMs - Keys()[i].atMs);
        }
        return pauses;
    }
};

TEST_F(CheatTypingTest, NoPauseModeTypesEachByteAsPressAndReleaseThenTheLetterSound) {
    StartTyping(0);
    SetCode(3, "AB");
    ASSERT_TRUE(backend.PressHotkey(51));
    ASSERT_EQ(Keys().size(), 4u);
    EXPECT_EQ(Keys()[0].virtualKey, 65u);
    EXPECT_FALSE(Keys()[0].release);
    EXPECT_EQ(Keys()[1].virtualKey, 65u);
    EXPECT_TRUE(Keys()[1].release);
    EXPECT_EQ(Keys()[2].virtualKey, 66u);
    EXPECT_TRUE(Keys()[3].release);
    // The draws come hold 1, pause 1, hold 2, pause 2, even when no pause is used.
    tk::ClockSeededRandom expected(kSeed);
    std::int64_t hold1 = expected.Draw(100, 300);
    expected.Draw(100, 300);
    std::int64_t hold2 = expected.Draw(100, 300);
    EXPECT_EQ(Holds(), (std::vector<std::int64_t>{hold1, hold2}));
    EXPECT_EQ(Pauses(), std::vector<std::int64_t>{0});
    EXPECT_EQ(Sounds(), std::vector<std::string>{"letter"});
    EXPECT_EQ(app->Context().BusyFlag, 0);
}

TEST_F(CheatTypingTest, PausesFollowTheModeInTenMillisecondSteps) {
    struct Case {
        int mode;
        const char* start;
        const char* end;
        std::vector<std::string> sounds;
    };
    for (const Case& k : {Case{1, "100", "300", {"letter", "letter", "letter", "done"}},
                          Case{1, "300", "100", {"letter", "letter", "letter", "done"}},
                          Case{2, "150.9", "300", {"letter", "letter", "letter", "done"}},
                          Case{2, "-50", "300", {"letter", "letter", "letter", "done"}},
                          Case{2, "abc", "300", {"letter", "letter", "letter", "done"}},
                          Case{1, "-20", "5", {"letter", "letter", "letter", "done"}}}) {
        SCOPED_TRACE(std::to_string(k.mode) + " " + k.start + " " + k.end);
        ProgramHarness t;
        t.Put("青梧键匣.ini",
              Ini("通用选项", {"小键盘", "假", "每个字母间歇", std::to_string(k.mode), "起始值",
                               k.start, "终止值", k.end}));
        t.Start(std::make_unique<tk::ClockSeededRandom>(kSeed));
        t.W().列表框秘籍列表.SetCell(1, 1, "XYZ");
        t.backend.FocusOtherProgram();
        const std::int64_t begin = t.backend.VirtualTime().NowMs();
        ASSERT_TRUE(t.backend.PressHotkey(49));

        tk::ClockSeededRandom draws(kSeed);
        std::vector<std::int64_t> pauses;
        std::int64_t total = 0;
        for (int letter = 0; letter < 3; ++letter) {
            total += draws.Draw(100, 300);
            double start = std::atof(k.start), end = std::atof(k.end);
            std::int64_t random = draws.Draw(static_cast<int>(start), static_cast<int>(end));
            std::int64_t pause = k.mode == 1 ? random : static_cast<std::int64_t>(start);
            std::int64_t waited = pause <= 0 ? 0 : (pause + 9) / 10 * 10;
            pauses.push_back(waited);
            total += waited;
        }
        const std::vector<SentKey>& keys = t.backend.Keys().Sent();
        ASSERT_EQ(keys.size(), 6u);
        std::vector<std::int64_t> seen;
        for (size_t i = 1; i < keys.size(); i += 2) {
            std::int64_t next =
                i + 1 < keys.size() ? keys[i + 1].atMs : t.backend.VirtualTime().NowMs();
            seen.push_back(next - keys[i].atMs);
        }
        EXPECT_EQ(seen, pauses);
        EXPECT_EQ(t.backend.VirtualTime().NowMs() - begin, total);
        std::vector<std::string> sounds;
        for (const std::string& clip : t.backend.Sounds().played) {
            sounds.push_back(clip == res::LetterSound() ? "letter"
                             : clip == res::DoneSound() ? "done"
                                                        : "?");
        }
        EXPECT_EQ(sounds, k.sounds);
    }
}

TEST_F(CheatTypingTest, HoldsStayWithinTheBoxesInEitherOrder) {
    struct Case {
        const char* press;
        const char* release;
        std::int64_t low, high;
    };
    for (Case k : {Case{"300", "100", 100, 300}, Case{"0", "0", 0, 0}, Case{"50", "50", 50, 50},
                   Case{"-40", "20", 0, 20}, Case{"x", "7", 0, 7},
                   Case{"99999999999", "99999999999", 5000, 5000}, Case{"-5", "-7", 0, 0},
                   Case{"4000", "99999999999", 4000, 5000}}) {
        SCOPED_TRACE(std::string(k.press) + " " + k.release);
        ProgramHarness t;
        t.Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假"}));
        t.Start(std::make_unique<tk::ClockSeededRandom>(kSeed));
        t.W().编辑框按下.SetText(k.press);
        t.W().编辑框放开.SetText(k.release);
        t.W().列表框秘籍列表.SetCell(0, 1, "QWERTYUIOP");
        t.backend.FocusOtherProgram();
        t.backend.PressHotkey(48);
        const std::vector<SentKey>& keys = t.backend.Keys().Sent();
        ASSERT_EQ(keys.size(), 20u);
        for (size_t i = 0; i < keys.size(); i += 2) {
            std::int64_t hold = keys[i + 1].atMs - keys[i].atMs;
            EXPECT_GE(hold, k.low);
            EXPECT_LE(hold, k.high);
        }
    }
}

TEST_F(CheatTypingTest, PausesStopAtTheCeiling) {
    struct Case {
        int mode;
        const char* start;
        const char* end;
        std::int64_t low, high;
    };
    for (Case k : {Case{2, "99999999999", "0", 5000, 5000}, Case{1, "99999999999", "1e12", 5000, 5000},
                   Case{1, "4990", "99999999999", 4990, 5000}, Case{2, "-99999999999", "0", 0, 0}}) {
        SCOPED_TRACE(std::string(k.start) + " " + k.end);
        ProgramHarness t;
        t.Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假", "每个字母间歇", std::to_string(k.mode),
                                               "起始值", k.start, "终止值", k.end}));
        t.Start(std::make_unique<tk::ClockSeededRandom>(kSeed));
        t.W().列表框秘籍列表.SetCell(0, 1, "ABC");
        t.backend.FocusOtherProgram();
        t.backend.PressHotkey(48);
        const std::vector<SentKey>& keys = t.backend.Keys().Sent();
        ASSERT_EQ(keys.size(), 6u);
        for (size_t i = 1; i + 1 < keys.size(); i += 2) {
            std::int64_t pause = keys[i + 1].atMs - keys[i].atMs;
            EXPECT_GE(pause, k.low);
            EXPECT_LE(pause, k.high);
        }
    }
}

// A value beyond the range, typed or stored, is shown and stored as the value used, by the
// next code at the latest; values inside it, and partial entries, stay as typed.
TEST_F(CheatTypingTest, BoxesShowAndStoreTheValuesUsed) {
    struct Case {
        const char* box;
        const char* key;
        const char* typed;
        const char* shown;
    };
    for (Case k : {Case{"编辑框放开", "按下放开上限", "99999999999", "5000"},
                   Case{"编辑框按下", "按下放开间歇", "-5", "0"},
                   Case{"编辑框起始", "起始值", "99999999999", "5000"},
                   Case{"编辑框终止", "终止值", "-300", "0"},
                   Case{"编辑框按下", "按下放开间歇", "-", "-"},
                   Case{"编辑框放开", "按下放开上限", "4500", "4500"}}) {
        SCOPED_TRACE(std::string(k.box) + " " + k.typed);
        ProgramHarness t;
        // Mode "随机": both pause boxes can be typed into.
        t.Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假", "每个字母间歇", "1"}));
        t.Start(std::make_unique<tk::ClockSeededRandom>(kSeed));
        tk::FakeWindow& fake = *t.backend.FindWindow("MainWindow");
        const int control = t.Control(k.box);
        t.W().Window().Edit(k.box).SetText("");
        fake.Click(control);
        fake.TypeText(control, k.typed);
        // Stored as used at once; the box keeps what was typed while it is being edited.
        EXPECT_EQ(t.W().Window().Edit(k.box).Text(), k.typed);
        EXPECT_NE(t.Settings().find(std::string(k.key) + "=" + k.shown + "\r\n"), std::string::npos)
            << t.Settings();
        t.W().列表框秘籍列表.SetCell(0, 1, "A");
        t.backend.FocusOtherProgram();
        t.backend.PressHotkey(48);
        EXPECT_EQ(t.W().Window().Edit(k.box).Text(), k.shown);
        EXPECT_NE(t.Settings().find(std::string(k.key) + "=" + k.shown + "\r\n"), std::string::npos)
            << t.Settings();
        // A later start shows the stored value.
        t.app.reset();
        ProgramHarness again;
        again.Put("青梧键匣.ini", t.Settings());
        again.Start();
        EXPECT_EQ(again.W().Window().Edit(k.box).Text(), k.shown);
    }
}

TEST_F(CheatTypingTest, StoredValuesBeyondTheRangeComeInAsTheValuesUsed) {
    Put("青梧键匣.ini", Ini("通用选项", {"按下放开间歇", "-20", "按下放开上限", "99999999999",
                                         "起始值", "123456789", "终止值", "abc"}));
    Start();
    EXPECT_EQ(W().编辑框按下.Text(), "0");
    EXPECT_EQ(W().编辑框放开.Text(), "5000");
    EXPECT_EQ(W().编辑框起始.Text(), "5000");
    EXPECT_EQ(W().编辑框终止.Text(), "abc");
}

TEST_F(CheatTypingTest, AnEmptySlotTypesNothingAndPlaysOnlyTheFinalSound) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        ProgramHarness t;
        t.Put("青梧键匣.ini",
              Ini("通用选项", {"小键盘", "假", "每个字母间歇", std::to_string(mode)}));
        t.Start();
        t.backend.FocusOtherProgram();
        t.backend.PressHotkey(52);
        EXPECT_TRUE(t.backend.Keys().Sent().empty());
        ASSERT_EQ(t.backend.Sounds().played.size(), 1u);
        EXPECT_EQ(t.backend.Sounds().played[0], mode == 0 ? res::LetterSound() : res::DoneSound());
    }
}

TEST_F(CheatTypingTest, ADigitDuringThePauseIsRefusedWithTheBusySoundAndNotQueued) {
    StartTyping(2, "10", "10", "50");
    SetCode(3, "AB");
    SetCode(5, "CD");
    backend.Hotkeys().QueuePress(53);  // arrives when events are next handled: mid-code
    backend.Hotkeys().QueuePress(53);  // a held digit's auto-repeat
    backend.PressHotkey(51);
    std::string typed;
    for (const SentKey& key : Keys()) {
        if (!key.release) typed += static_cast<char>(key.virtualKey);
    }
    EXPECT_EQ(typed, "AB");
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"letter", "busy", "busy", "letter", "done"}));
    EXPECT_EQ(Pauses(), std::vector<std::int64_t>{50}) << "the first code goes on unchanged";

    W().选择框执行时发声.SetChecked(false);
    backend.Hotkeys().QueuePress(53);
    backend.Sounds().played.clear();
    backend.PressHotkey(51);
    EXPECT_TRUE(backend.Sounds().played.empty()) << "every sound follows the sound box";
}

TEST_F(CheatTypingTest, TheSlotIsTheDigitPressedEvenAfterARefusedRegistration) {
    Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假"}));
    backend.Hotkeys().SetRefused(51);  // digit 3 is held by another program
    Start();
    for (int slot = 0; slot < 10; ++slot) SetCode(slot, std::string(1, 'A' + slot));
    backend.FocusOtherProgram();
    ASSERT_TRUE(backend.PressHotkey(55));  // digit 7, identifier 7 after the refusal
    ASSERT_FALSE(Keys().empty());
    EXPECT_EQ(Keys()[0].virtualKey, static_cast<unsigned>('H'));
    EXPECT_FALSE(backend.PressHotkey(51));
}

TEST_F(CheatTypingTest, AHotkeyMessageWithNoEntryIsIgnored) {
    StartTyping(0);
    SetCode(0, "A");
    EXPECT_EQ(W().Window().SendMessage(0x0312, 11, 0), 0);
    EXPECT_EQ(W().Window().SendMessage(0x0312, 0, 0), 0);
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(app->Context().BusyFlag, 0);
}

TEST_F(CheatTypingTest, ADigitOfTheCodeThatIsOurOwnHotkeyReachesTheFocusedWindow) {
    StartTyping(0, "10", "10");
    SetCode(2, "A1A");
    const size_t before = backend.Hotkeys().Calls().size();
    backend.PressHotkey(50);
    std::vector<unsigned> pressed;
    for (const SentKey& key : Keys()) {
        if (!key.release) pressed.push_back(key.virtualKey);
    }
    EXPECT_EQ(pressed, (std::vector<unsigned>{'A', '1', 'A'}));
    std::vector<tk::HotkeyCall> calls(backend.Hotkeys().Calls().begin() + static_cast<long>(before),
                                      backend.Hotkeys().Calls().end());
    const std::uintptr_t window = W().Window().NativeHandle();
    EXPECT_EQ(calls, (std::vector<tk::HotkeyCall>{
                         {tk::HotkeyCall::Kind::Unregister, window, 2, 0, 0, false},
                         {tk::HotkeyCall::Kind::Register, window, 2, 0, 49, true}}));
    EXPECT_EQ(backend.Hotkeys().Active().size(), 10u);
}

TEST_F(CheatTypingTest, ChangesDuringTypingApplyFromTheNextLetterAndAreNotSaved) {
    StartTyping(2, "10", "10", "20");
    SetCode(0, "ABC");
    const std::string settings = Settings();
    int turns = 0;
    backend.AddEventSource([&] {
        if (app->Context().BusyFlag == 1 && ++turns == 1) {
            W().编辑框起始.SetText("70");           // the next pause
            W().列表框秘籍列表.SetCell(0, 1, "Q");  // the code was read at the start
        }
    });
    backend.PressHotkey(48);
    EXPECT_EQ(Pauses(), (std::vector<std::int64_t>{20, 70})) << "A's pause was read before";
    EXPECT_EQ(Keys().size(), 6u);
    EXPECT_EQ(Settings(), settings) << "saves write nothing while a code is typed";
    Fake().Click(Control("选择框执行时发声"));
    EXPECT_NE(Settings().find("起始值=70"), std::string::npos);
}

TEST_F(CheatTypingTest, APauseEndsAtItsDeadlineWithItsPassesHoweverLongTheyTake) {
    StartTyping(0);
    struct Case {
        std::int64_t total;
        std::int64_t waited;  // whole 10 ms steps
        int passes;           // one first, then one per step
    };
    // Up to half a step each: the last step holds two passes (the one ending the step before
    // it, and its own, at its start), and both must be done by its end.
    for (std::int64_t passCost : {0, 3, 5}) {
        backend.SetEventPassHook([&] { backend.VirtualTime().Advance(passCost); });
        for (Case k : {Case{0, 0, 1}, Case{-5, 0, 1}, Case{1, 10, 2}, Case{10, 10, 2},
                       Case{11, 20, 3}, Case{300, 300, 31}}) {
            SCOPED_TRACE("total " + std::to_string(k.total) + ", passes of " +
                         std::to_string(passCost) + " ms");
            const std::int64_t start = backend.VirtualTime().NowMs();
            const int passesBefore = backend.EventPasses();
            PacedWait(app->Context(), k.total);
            EXPECT_EQ(backend.EventPasses() - passesBefore, k.passes);
            // A step's pass that ran past its end delays nothing: every pass is done before
            // the last step ends. With no steps, the one pass is the wait.
            EXPECT_EQ(backend.VirtualTime().NowMs() - start, k.passes == 1 ? passCost : k.waited);
        }
    }
}

TEST_F(CheatTypingTest, PausesBetweenLettersKeepTheirLengthWhenEventPassesTakeTime) {
    StartTyping(2, "10", "10", "100");
    SetCode(0, "AB");
    int passes = 0;
    backend.SetEventPassHook([&] {
        ++passes;
        backend.VirtualTime().Advance(3);  // slow handlers
    });
    backend.PressHotkey(48);
    // Timed from the release, ten steps against one start: the 3 ms passes, eleven of them
    // after each letter, add nothing to the pause the game sees.
    EXPECT_EQ(Pauses(), std::vector<std::int64_t>{100});
    EXPECT_EQ(passes, 2 * 11);
}

TEST_F(CheatTypingTest, ADigitArrivingDuringAPauseIsAnsweredAtOnceAndDuringAHoldAtTheRelease) {
    struct Case {
        std::int64_t arrivesAt;   // from the first press: A is held 50 ms, then a 30 ms pause
        std::int64_t answeredAt;  // when the busy sound starts
    };
    for (Case k : {Case{20, 50}, Case{50, 50}, Case{53, 53}, Case{66, 66}, Case{79, 79},
                   Case{100, 130}, Case{131, 131}}) {
        SCOPED_TRACE("arrives at " + std::to_string(k.arrivesAt));
        ProgramHarness t;
        t.Put("青梧键匣.ini",
              Ini("通用选项", {"小键盘", "假", "每个字母间歇", "2", "起始值", "30"}));
        t.Start(std::make_unique<tk::ClockSeededRandom>(kSeed));
        t.W().编辑框按下.SetText("50");
        t.W().编辑框放开.SetText("50");
        t.W().列表框秘籍列表.SetCell(3, 1, "AB");
        t.backend.FocusOtherProgram();
        const std::int64_t begin = t.backend.VirtualTime().NowMs();
        t.backend.ScheduleInput(begin + k.arrivesAt, [&] { t.backend.PressHotkey(53); });
        t.backend.PressHotkey(51);

        const std::vector<SentKey>& keys = t.backend.Keys().Sent();
        ASSERT_EQ(keys.size(), 4u);
        EXPECT_EQ(keys[1].atMs - begin, 50);
        EXPECT_EQ(keys[2].atMs - begin, 80) << "the next letter stays on time";
        const auto& played = t.backend.Sounds().played;
        auto busy = std::find(played.begin(), played.end(), res::BusySound());
        ASSERT_NE(busy, played.end());
        EXPECT_EQ(t.backend.Sounds().playedAtMs[busy - played.begin()] - begin, k.answeredAt);
    }
}

TEST_F(CheatTypingTest, TheThreadIsKeptOnTimeForTheLengthOfACodeAndNoLonger) {
    StartTyping(2, "10", "10", "20");
    SetCode(0, "ABC");
    SetCode(1, "");
    std::vector<int> seen;
    backend.SetEventPassHook([&] { seen.push_back(backend.OnTimeGuards()); });
    backend.Hotkeys().QueuePress(49);  // refused while the code is typed: no second guard
    backend.PressHotkey(48);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(seen.size()));
    EXPECT_EQ(backend.OnTimeGuards(), 0);
    backend.PressHotkey(49);  // an empty code keeps nothing
    EXPECT_EQ(backend.OnTimeGuards(), 0);
}

TEST_F(CheatTypingTest, EveryKeyOfACodeGoesOutKeptOnTimeAndTheGuardEndsWithTheCode) {
    enum class Cut { None, SignalDuringAHold, SignalDuringAPause, ProgramLeft };
    for (Cut cut : {Cut::None, Cut::SignalDuringAHold, Cut::SignalDuringAPause, Cut::ProgramLeft}) {
        SCOPED_TRACE(static_cast<int>(cut));
        ProgramHarness t;
        t.Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假", "每个字母间歇", "2", "起始值", "50"}));
        t.Start(std::make_unique<tk::ClockSeededRandom>(kSeed));
        t.W().编辑框按下.SetText("40");
        t.W().编辑框放开.SetText("40");
        t.W().列表框秘籍列表.SetCell(0, 1, "ABCDEF");
        t.backend.FocusOtherProgram();
        const std::int64_t begin = t.backend.VirtualTime().NowMs();
        // Letters start every 90 ms: A at 0, B at 90, C at 180.
        if (cut == Cut::SignalDuringAHold) t.backend.RequestEndAt(begin + 200);
        if (cut == Cut::SignalDuringAPause) t.backend.RequestEndAt(begin + 150);
        if (cut == Cut::ProgramLeft) {
            t.backend.ScheduleInput(begin + 150, [&] { t.app->EndProgram(); });
        }
        t.backend.PressHotkey(48);

        const std::vector<int>& guards = t.backend.Keys().GuardsAtSend();
        ASSERT_FALSE(guards.empty());
        EXPECT_EQ(guards.size(), cut == Cut::None ? 12u : cut == Cut::SignalDuringAHold ? 6u : 4u);
        EXPECT_EQ(std::count(guards.begin(), guards.end(), 1), static_cast<long>(guards.size()))
            << "the first key to the last, the releases of a cut hold among them";
        EXPECT_EQ(t.backend.OnTimeGuards(), 0);
        for (unsigned key = 0; key < 256; ++key) EXPECT_FALSE(t.backend.Keys().IsDown(key)) << key;
    }
}

TEST_F(CheatTypingTest, LeavingTheProgramBetweenLettersSendsNoFurtherKeyAndLeavesNoneDown) {
    StartTyping(2, "10", "10", "50");
    SetCode(0, "ABCDEF");
    backend.AddEventSource([&] {
        if (Keys().size() == 4) app->EndProgram();
    });
    backend.PressHotkey(48);
    EXPECT_EQ(Keys().size(), 4u);
    for (unsigned key = 0; key < 256; ++key) EXPECT_FALSE(backend.Keys().IsDown(key)) << key;
    EXPECT_EQ(app->Run(), 0);
}

TEST_F(CheatTypingTest, WithTheEnableBoxClearedADigitIsNoHotkey) {
    StartTyping(0);
    SetCode(3, "AB");
    Fake().Click(Control("选择框启用"));
    backend.FocusOtherProgram();
    EXPECT_FALSE(backend.PressHotkey(51));
    EXPECT_TRUE(Keys().empty());
}

// ---- A digit handed over by `--press N` ----

class PressRequestTest : public CheatTypingTest {
protected:
    std::string Dir() { return runDir.Path().string(); }
    std::string Typed() {
        std::string typed;
        for (const SentKey& key : Keys()) {
            if (!key.release) typed += static_cast<char>(key.virtualKey);
        }
        return typed;
    }
};

TEST_F(PressRequestTest, TypesTheSlotExactlyAsItsHotkeyWhateverKeysAreHotkeys) {
    struct Case {
        const char* name;
        const char* keypad;  // the numpad box
        unsigned key3;       // the key of digit 3 then
        bool refused;        // another program holds it
    };
    for (const Case& k : {Case{"main row", "假", 51, false}, Case{"keypad", "真", 99, false},
                          Case{"digit 3 held elsewhere", "假", 51, true},
                          Case{"keypad 3 held elsewhere", "真", 99, true}}) {
        SCOPED_TRACE(k.name);
        // The same press by the hotkey and by the request, each in a program of its own.
        ProgramHarness byKey, byRequest;
        for (ProgramHarness* t : {&byKey, &byRequest}) {
            t->Put("青梧键匣.ini", Ini("通用选项", {"小键盘", k.keypad, "每个字母间歇", "1"}));
            if (k.refused) t->backend.Hotkeys().SetRefused(k.key3);
            t->Start(std::make_unique<tk::ClockSeededRandom>(kSeed));
            t->W().列表框秘籍列表.SetCell(3, 1, "IDDQD");
            t->W().列表框秘籍列表.SetCell(4, 1, "X");
            t->backend.FocusOtherProgram();
        }
        EXPECT_EQ(byKey.backend.PressHotkey(k.key3), !k.refused);

        ASSERT_EQ(tk::FakeSingleInstance::Press(byRequest.runDir.Path().string(), 3),
                  tk::PressDelivery::kTaken);
        EXPECT_TRUE(byRequest.backend.Keys().Sent().empty())
            << "handled on the program's own thread, when it next handles events";
        byRequest.backend.ProcessPendingEvents();
        std::string typed;
        for (const SentKey& key : byRequest.backend.Keys().Sent()) {
            if (!key.release) typed += static_cast<char>(key.virtualKey);
        }
        EXPECT_EQ(typed, "IDDQD");
        if (!k.refused) {
            const auto& a = byKey.backend.Keys().Sent();
            const auto& b = byRequest.backend.Keys().Sent();
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].virtualKey, b[i].virtualKey);
                EXPECT_EQ(a[i].release, b[i].release);
                EXPECT_EQ(a[i].atMs - a[0].atMs, b[i].atMs - b[0].atMs) << "holds and pauses";
            }
            EXPECT_EQ(byKey.backend.Sounds().played, byRequest.backend.Sounds().played);
        }
        EXPECT_EQ(byRequest.app->Context().BusyFlag, 0);
    }
}

TEST_F(PressRequestTest, WithTheEnableBoxClearedNothingIsTypedOrPlayed) {
    StartTyping(1);
    SetCode(3, "AB");
    Fake().Click(Control("选择框启用"));
    backend.FocusOtherProgram();
    backend.Sounds().played.clear();
    EXPECT_EQ(tk::FakeSingleInstance::Press(Dir(), 3), tk::PressDelivery::kTaken);
    backend.ProcessPendingEvents();
    EXPECT_TRUE(Keys().empty());
    EXPECT_TRUE(Sounds().empty());

    Fake().Click(Control("选择框启用"));  // ticked again: requests count again
    backend.FocusOtherProgram();
    tk::FakeSingleInstance::Press(Dir(), 3);
    backend.ProcessPendingEvents();
    EXPECT_EQ(Typed(), "AB");
}

TEST_F(PressRequestTest, ARequestDuringTypingBuzzesAsAHeldHotkeyWouldAndIsNotQueued) {
    StartTyping(2, "10", "10", "50");
    SetCode(3, "AB");
    SetCode(5, "CD");
    const std::int64_t begin = backend.VirtualTime().NowMs();
    // Mid-pause after A, and once more while B is held (answered once B is up).
    backend.ScheduleInput(begin + 30, [&] { tk::FakeSingleInstance::Press(Dir(), 5); });
    backend.ScheduleInput(begin + 65, [&] { tk::FakeSingleInstance::Press(Dir(), 3); });
    tk::FakeSingleInstance::Press(Dir(), 3);
    backend.ProcessPendingEvents();
    EXPECT_EQ(Typed(), "AB");
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"letter", "busy", "letter", "busy", "done"}));
    const std::vector<std::int64_t>& at = backend.Sounds().playedAtMs;
    EXPECT_EQ(at[1] - begin, 30);
    EXPECT_EQ(at[3] - begin, 70) << "B's release";
    EXPECT_EQ(Pauses(), std::vector<std::int64_t>{50}) << "the first code goes on unchanged";
    backend.ProcessPendingEvents();
    EXPECT_EQ(Typed(), "AB") << "a refused request is dropped, not typed later";
}

TEST_F(PressRequestTest, WithNoCopyInTheFolderNothingTakesTheDigit) {
    EXPECT_EQ(tk::FakeSingleInstance::Press(Dir(), 3), tk::PressDelivery::kNoCopy);
    StartTyping(0);
    SetCode(3, "A");
    EXPECT_EQ(tk::FakeSingleInstance::Press(Dir(), 10), tk::PressDelivery::kNotTaken);
    backend.ProcessPendingEvents();
    EXPECT_TRUE(Keys().empty());
    app.reset();
    EXPECT_EQ(tk::FakeSingleInstance::Press(Dir(), 3), tk::PressDelivery::kNoCopy)
        << "an ended copy frees its folder";
}

}  // namespace
