// Requests from outside to end the program (a termination signal, the Windows session
// ending) in the middle of a code and while idle: the held key comes up at once, no further
// key or sound, and the program ends as the exit prompt's OK ends it.
#include <functional>

#include "resources/embedded.h"
#include "tests/app/program_fixture.h"

namespace {

using tk::SentKey;

class EndingTest : public ProgramTest {
protected:
    // Fixed pauses, the hold boxes both at `hold`, and slot 3 holding `code`.
    void StartTyping(const std::string& code, int hold, int pause) {
        Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假", "每个字母间歇", "2", "起始值",
                                             std::to_string(pause)}));
        Start();
        W().编辑框按下.SetText(std::to_string(hold));
        W().编辑框放开.SetText(std::to_string(hold));
        W().列表框秘籍列表.SetCell(3, 1, code);
        backend.FocusOtherProgram();  // the game has the keyboard, so digits are hotkeys
    }
    std::int64_t Now() { return backend.VirtualTime().NowMs(); }
    const std::vector<SentKey>& Keys() { return backend.Keys().Sent(); }
    bool AnyKeyDown() {
        for (unsigned key = 0; key < 256; ++key) {
            if (backend.Keys().IsDown(key)) return true;
        }
        return false;
    }
    // The program, back in its loop, ends as OK in the exit prompt ends it.
    void ExpectEndedAsByTheExitPrompt() {
        EXPECT_EQ(app->Run(), 0);
        EXPECT_EQ(backend.Tray().Deletes(), 1) << "the icon is removed once";
        EXPECT_TRUE(backend.Tray().Shown().empty());
        EXPECT_TRUE(backend.LiveWindows().empty());
        EXPECT_EQ(app->ReleaseRuns(), 1);
    }
};

TEST_F(EndingTest, ARequestDuringAHoldReleasesTheKeyAtOnceAndSendsNothingMore) {
    StartTyping("ABC", 500, 50);
    backend.Sounds().played.clear();
    const std::int64_t pressedAt = Now();
    backend.RequestEndAt(pressedAt + 200);
    ASSERT_TRUE(backend.PressHotkey('3'));
    EXPECT_EQ(Keys(), (std::vector<SentKey>{{'A', false, pressedAt}, {'A', true, pressedAt + 200}}))
        << "the hold is cut short when the request arrives";
    EXPECT_FALSE(AnyKeyDown());
    EXPECT_TRUE(backend.Sounds().played.empty()) << "neither the letter sound nor the last one";
    EXPECT_EQ(app->Context().BusyFlag, 0);
    ExpectEndedAsByTheExitPrompt();
}

// A hold of the longest length ("99999999999" in both boxes) ends the moment the player turns
// to the program; the key comes up, then the input is handled as usual.
struct PlayerTurn {
    const char* what;
    std::function<void(tk::FakeBackend&, tk::FakeWindow&)> act;
};

class PlayerTurnTest : public EndingTest, public ::testing::WithParamInterface<PlayerTurn> {};

TEST_P(PlayerTurnTest, EndsAHoldAtOnce) {
    StartTyping("ABC", 0, 50);
    W().编辑框按下.SetText("99999999999");
    W().编辑框放开.SetText("99999999999");
    const std::int64_t pressedAt = Now();
    backend.ScheduleInput(
        pressedAt + 100, [this] { GetParam().act(backend, Fake()); }, /*turnsToProgram=*/true);
    ASSERT_TRUE(backend.PressHotkey('3'));
    EXPECT_EQ(Keys(), (std::vector<SentKey>{{'A', false, pressedAt}, {'A', true, pressedAt + 100}}));
    EXPECT_FALSE(AnyKeyDown());
    ExpectEndedAsByTheExitPrompt();
}

constexpr unsigned kRightButtonUp = 0x205;

INSTANTIATE_TEST_SUITE_P(
    EndingTest, PlayerTurnTest,
    ::testing::Values(
        PlayerTurn{"Esc", [](tk::FakeBackend&, tk::FakeWindow& main) {
                       main.PressKey(-1, tk::FakeKey::Escape);
                   }},
        PlayerTurn{"CloseButton", [](tk::FakeBackend&, tk::FakeWindow& main) { main.Close(); }},
        PlayerTurn{"TrayIconThenOk",
                   [](tk::FakeBackend& backend, tk::FakeWindow&) {
                       backend.AnswerNextMessageBox(1);
                       backend.Tray().Mouse(kRightButtonUp);
                   }}),
    [](const ::testing::TestParamInfo<PlayerTurn>& info) { return std::string(info.param.what); });

TEST_F(EndingTest, OtherInputWaitsForTheEndOfTheHold) {
    StartTyping("A", 0, 50);
    W().编辑框按下.SetText("400");
    W().编辑框放开.SetText("400");
    const std::int64_t pressedAt = Now();
    backend.ScheduleInput(pressedAt + 100, [this] { backend.PressHotkey('5'); });
    ASSERT_TRUE(backend.PressHotkey('3'));
    EXPECT_EQ(Keys(), (std::vector<SentKey>{{'A', false, pressedAt}, {'A', true, pressedAt + 400}}));
}

TEST_F(EndingTest, ARequestDuringAPauseEndsItThereWithNoFurtherKey) {
    StartTyping("ABC", 10, 300);
    const std::int64_t pressedAt = Now();
    const std::int64_t requestAt = pressedAt + 10 + 95;  // inside A's pause
    backend.RequestEndAt(requestAt);
    backend.PressHotkey('3');
    ASSERT_EQ(Keys().size(), 2u);
    EXPECT_EQ(Keys()[1], (SentKey{'A', true, pressedAt + 10}));
    EXPECT_LE(Now(), requestAt + 10) << "the pause ends at its next step";
    EXPECT_EQ(backend.Sounds().played, std::vector<std::string>{res::LetterSound()})
        << "A's letter sound, and no last sound";
    ExpectEndedAsByTheExitPrompt();
}

TEST_F(EndingTest, ARequestWhileIdleEndsTheProgram) {
    StartTyping("ABC", 10, 10);
    backend.RequestEndAt(Now() + 30);
    ExpectEndedAsByTheExitPrompt();
    EXPECT_TRUE(Keys().empty());
}

TEST_F(EndingTest, TheSessionEndingReleasesEverythingBeforeItsMessageReturns) {
    StartTyping("ABC", 10, 300);
    backend.RequestEndAt(Now() + 100, /*processEndsOnReturn=*/true);
    // The Windows backend ends the process right after the handler: nothing up the stack,
    // neither the rest of the code nor the message loop, runs again.
    EXPECT_THROW(backend.PressHotkey('3'), tk::FakeProcessExit);
    EXPECT_EQ(Keys().size(), 2u);
    EXPECT_FALSE(AnyKeyDown());
    EXPECT_EQ(backend.Tray().Deletes(), 1);
    EXPECT_EQ(app->ReleaseRuns(), 1) << "the shared objects were released before the end";
}

TEST_F(EndingTest, ARequestAfterTheMainWindowClosedEndsWhatKeptTheProgramRunning) {
    StartTyping("", 10, 10);
    tk::WindowLayout otherLayout{.name = "Other", .caption = "关于"};
    tk::Window other(backend, otherLayout);
    Fake().Close();
    backend.ProcessPendingEvents();
    ASSERT_FALSE(W().Window().Exists());
    ASSERT_EQ(backend.Tray().Deletes(), 1) << "the closed window took the icon along";
    backend.RequestEndAt(Now() + 30);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(backend.Tray().Deletes(), 1) << "no second removal";
    EXPECT_EQ(app->ReleaseRuns(), 1);
}

}  // namespace
