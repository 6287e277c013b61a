// The notification icon: its record, what each mouse message on it does, the taskbar coming
// back, the hook's place in the main window's procedure chain, hiding to the tray, and one
// running copy per folder.
#include <cstring>

#include "tests/app/program_fixture.h"
#include "toolkit/native_messages.h"
#include "tray/tray_icon.h"

namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

class TrayTest : public ProgramTest {
protected:
    tk::FakeNotificationArea& Tray() { return backend.Tray(); }
    tk::Window& Main() { return W().Window(); }
    void SetCode(int slot, const std::string& code) { W().列表框秘籍列表.SetCell(slot, 1, code); }
    std::string Typed() {
        std::string typed;
        for (const tk::SentKey& key : backend.Keys().Sent()) {
            if (!key.release) typed += static_cast<char>(key.virtualKey);
        }
        return typed;
    }
};

TEST_F(TrayTest, StartFillsTheRecordAndShowsTheIconWithTheTip) {
    Start();
    const TrayIcon& record = *app->Shared().trayIcon;
    EXPECT_EQ(record.size, 488u);
    EXPECT_EQ(record.window, Main().NativeHandle());
    EXPECT_EQ(record.identifier, 1u);
    EXPECT_EQ(record.flags, 7u);
    EXPECT_EQ(record.callbackMessage, 123456u);
    EXPECT_EQ(record.state, 0u);
    EXPECT_EQ(record.stateMask, 0u);
    EXPECT_EQ(record.balloonTimeout, 0u);
    EXPECT_EQ(record.balloonFlags, 0u);
    const std::string tip = "青梧键匣";
    ASSERT_EQ(tip.size(), 8u) << "GBK bytes";
    EXPECT_EQ(std::string(record.tip.data()), tip);
    for (size_t i = tip.size(); i < record.tip.size(); ++i) ASSERT_EQ(record.tip[i], 0) << i;
    for (char c : record.balloonText) ASSERT_EQ(c, 0);
    for (char c : record.balloonTitle) ASSERT_EQ(c, 0);

    ASSERT_EQ(Tray().Shown().size(), 1u);
    const tk::NotifyIcon& shown = Tray().Shown()[0];
    EXPECT_EQ(shown.window, Main().NativeHandle());
    EXPECT_EQ(shown.identifier, 1u);
    EXPECT_EQ(shown.flags, 7u);
    EXPECT_EQ(shown.callbackMessage, 123456u);
    EXPECT_EQ(shown.tip, tip);
    EXPECT_EQ(Tray().Adds().size(), 1u);
}

TEST_F(TrayTest, ATipLongerThanItsBufferIsCutTo127BytesAndAZero) {
    Start();
    TrayIcon record;
    tk::FakeNotificationArea shell([](std::uintptr_t, unsigned, std::uintptr_t, std::intptr_t) {});
    TrayHook hook;
    hook.record = &record;
    hook.shell = &shell;
    MainWindow other(backend);
    AddTrayIcon(hook, other.Window(), std::string(200, 'x'), nullptr);
    EXPECT_EQ(std::strlen(record.tip.data()), 127u);
    ASSERT_EQ(shell.Shown().size(), 1u);
    EXPECT_EQ(shell.Shown()[0].tip, std::string(127, 'x'));
    RemoveTrayIcon(hook);
}

// What a mouse message on the icon does to the main window, from each of its states.
TEST_F(TrayTest, EachMouseMessageOnTheIconActsOnTheWindowAsItsTableSays) {
    enum class From { Shown, Minimised, Hidden, HiddenWhileMinimised };
    struct Case {
        const char* name;
        From from;
        unsigned mouse;
        bool visibleAfter;
        int stateAfter;
    };
    const Case cases[] = {
        {"left press hides a shown window", From::Shown, 513, false, 0},
        {"left press hides a minimised window", From::Minimised, 513, false, 2},
        {"left press shows a hidden window", From::Hidden, 513, true, 0},
        {"left press restores a window hidden while minimised", From::HiddenWhileMinimised, 513,
         true, 0},
        {"move does nothing", From::Shown, 512, true, 0},
        {"move over a hidden window does nothing", From::Hidden, 512, false, 0},
        {"left release does nothing", From::Hidden, 514, false, 0},
        {"double click report does nothing", From::Shown, 515, true, 0},
        {"right press does nothing", From::Shown, 516, true, 0},
        {"double click report on a hidden window does nothing", From::Hidden, 515, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHarness t;
        t.Start();
        tk::Window& main = t.W().Window();
        if (c.from == From::Minimised || c.from == From::HiddenWhileMinimised) main.SetState(2);
        if (c.from == From::Hidden || c.from == From::HiddenWhileMinimised) main.SetVisible(false);
        ASSERT_TRUE(t.backend.Tray().Mouse(c.mouse));
        EXPECT_EQ(main.Visible(), c.visibleAfter);
        EXPECT_EQ(main.State(), c.stateAfter);
        EXPECT_FALSE(main.AlwaysOnTop()) << "brought to the front, then put back";
        EXPECT_TRUE(t.backend.MessageBoxes().empty());
        EXPECT_EQ(t.backend.Tray().Shown().size(), 1u);
        EXPECT_TRUE(main.Exists());
    }
}

TEST_F(TrayTest, ShowingFromTheIconKeepsAnAlwaysOnTopWindowOnTop) {
    Start();
    Main().SetAlwaysOnTop(true);
    Main().SetVisible(false);
    Tray().Mouse(513);
    EXPECT_TRUE(Main().Visible());
    EXPECT_TRUE(Main().AlwaysOnTop());
}

TEST_F(TrayTest, RightReleaseAnsweredWithOkRemovesTheIconOnceAndEndsWithExitCodeZero) {
    Start();
    backend.AnswerNextMessageBox(kIdOk);
    ASSERT_TRUE(Tray().Mouse(517));
    ASSERT_EQ(backend.MessageBoxes().size(), 1u);
    const tk::FakeMessageBox& box = backend.MessageBoxes()[0];
    EXPECT_EQ(box.text, "确定要退出 青梧键匣 吗？");
    EXPECT_EQ(box.caption, "苏木：");
    EXPECT_EQ(box.style, 1u | 48u | 4096u) << "OK and Cancel, exclamation, system-modal";
    EXPECT_TRUE(Tray().Shown().empty());
    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(backend.LiveWindows().empty());
    EXPECT_EQ(Tray().Deletes(), 1) << "not a second time when the window is destroyed";
    EXPECT_EQ(app->ReleaseRuns(), 1);
}

TEST_F(TrayTest, RightReleaseAnsweredWithCancelOrClosedKeepsEverything) {
    for (int answer : {kIdCancel, 0}) {
        SCOPED_TRACE(answer);
        ProgramHarness t;
        t.Start();
        t.backend.AnswerNextMessageBox(answer == 0 ? kIdCancel : answer);  // the close box
        t.backend.Tray().Mouse(517);
        t.backend.ProcessPendingEvents();
        EXPECT_EQ(t.backend.MessageBoxes().size(), 1u);
        EXPECT_TRUE(t.Fake().Alive());
        EXPECT_TRUE(t.W().Window().Visible());
        EXPECT_EQ(t.backend.Tray().Shown().size(), 1u);
        EXPECT_EQ(t.backend.Tray().Deletes(), 0);
        EXPECT_EQ(t.app->ReleaseRuns(), 0);
        // The hook is still in place: the next click still works.
        t.backend.Tray().Mouse(513);
        EXPECT_FALSE(t.W().Window().Visible());
    }
}

TEST_F(TrayTest, ClosingTheWindowRemovesTheIconOnce) {
    Start();
    Fake().Close();
    backend.ProcessPendingEvents();
    EXPECT_TRUE(backend.LiveWindows().empty());
    EXPECT_TRUE(Tray().Shown().empty());
    EXPECT_EQ(Tray().Deletes(), 1);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(Tray().Deletes(), 1);
}

TEST_F(TrayTest, TheIconIsAddedAgainWhenTheTaskbarIsCreatedAgain) {
    Start();
    Tray().RestartTaskbar();
    ASSERT_EQ(Tray().Shown().size(), 1u);
    EXPECT_EQ(Tray().Shown()[0].tip, "青梧键匣");
    EXPECT_EQ(Tray().Shown()[0].callbackMessage, 123456u);
    EXPECT_EQ(Tray().Adds().size(), 2u);
    ASSERT_TRUE(Tray().Mouse(513));
    EXPECT_FALSE(Main().Visible()) << "the new icon's clicks arrive";
}

TEST_F(TrayTest, WithoutATrayTheProgramRunsAndStillEndsByClosingTheWindow) {
    Tray().SetRefusing(true);
    Start();
    EXPECT_TRUE(Tray().Shown().empty());
    EXPECT_EQ(app->Shared().hotkeys->entries.size(), 10u);
    Fake().Close();
    EXPECT_EQ(app->Run(), 0);
}

TEST_F(TrayTest, HideToTrayHidesTheWindowAndTheDigitsKeepTyping) {
    Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假", "每个字母间歇", "0"}));
    Start();
    SetCode(4, "HI");
    Fake().Click(Control("超级链接框3"));
    EXPECT_FALSE(Main().Visible());
    EXPECT_TRUE(Fake().Alive());
    EXPECT_EQ(Tray().Shown().size(), 1u);
    ASSERT_TRUE(backend.PressHotkey('4'));
    EXPECT_EQ(Typed(), "HI");
    Tray().Mouse(513);
    EXPECT_TRUE(Main().Visible());
}

// "隐藏到托盘" hides only while the shell shows the icon; else the window is minimised and
// stays in the taskbar, the one way back to it. What the shell answered at the last add
// decides, whether that add came at start or when a taskbar announced itself.
TEST_F(TrayTest, HideToTrayHidesOnlyWhileTheIconIsShownAndMinimisesOtherwise) {
    enum class Later { Nothing, TaskbarCreated, TaskbarWithoutTray, AnnouncedWithIconShown };
    struct Case {
        const char* name;
        bool trayAtStart;
        Later later;
        bool hides;
    };
    const Case cases[] = {
        {"a tray at start takes the icon", true, Later::Nothing, true},
        {"no tray at all", false, Later::Nothing, false},
        {"a taskbar created later takes the icon", false, Later::TaskbarCreated, true},
        {"a taskbar created again without a tray", true, Later::TaskbarWithoutTray, false},
        {"a taskbar announced while it still shows the icon", true, Later::AnnouncedWithIconShown,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHarness t;
        tk::FakeNotificationArea& tray = t.backend.Tray();
        tray.SetRefusing(!c.trayAtStart);
        t.Start();
        tk::Window& main = t.W().Window();
        switch (c.later) {
            case Later::Nothing:
                break;
            case Later::TaskbarCreated:
                tray.SetRefusing(false);
                tray.RestartTaskbar();
                break;
            case Later::TaskbarWithoutTray:
                tray.SetRefusing(true);
                tray.RestartTaskbar();
                break;
            case Later::AnnouncedWithIconShown:
                main.SendMessage(tk::FakeNotificationArea::kTaskbarCreated, 0, 0);
                ASSERT_EQ(tray.Adds().size(), 2u);
                break;
        }
        ASSERT_EQ(tray.Shown().size(), c.hides ? 1u : 0u);

        t.Fake().Click(t.Control("超级链接框3"));
        EXPECT_EQ(main.Visible(), !c.hides) << "a minimised window stays in the taskbar";
        EXPECT_EQ(main.State(), c.hides ? 0 : 2);
        EXPECT_TRUE(t.Fake().Alive());
        if (c.hides) {
            ASSERT_TRUE(tray.Mouse(513));
        } else {
            EXPECT_FALSE(tray.Mouse(513)) << "no icon to click";
            main.SetState(0);  // the taskbar button
        }
        EXPECT_TRUE(main.Visible());
        EXPECT_EQ(main.State(), 0);
    }
}

// The hotkey registry's procedure sits in front of the tray hook, which sits in front of the
// toolkit's; each passes on what it does not handle.
TEST_F(TrayTest, BothHooksWorkInTheirOrderAndNeitherAfterTheIconIsRemoved) {
    Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假", "每个字母间歇", "0"}));
    Start();
    SetCode(1, "A");
    backend.FocusOtherProgram();
    ASSERT_TRUE(backend.PressHotkey('1'));
    EXPECT_EQ(Typed(), "A");
    Tray().Mouse(513);
    EXPECT_FALSE(Main().Visible()) << "icon messages pass through the hotkey procedure";
    Tray().Mouse(513);

    // Hotkeys off: the tray hook is back in front and still works; on again: both work.
    Fake().Click(Control("选择框启用"));
    ASSERT_TRUE(app->Shared().hotkeys->entries.empty());
    Tray().Mouse(513);
    EXPECT_FALSE(Main().Visible());
    Tray().Mouse(513);
    Fake().Click(Control("选择框启用"));
    backend.FocusOtherProgram();
    ASSERT_TRUE(backend.PressHotkey('1'));
    EXPECT_EQ(Typed(), "AA");
    Tray().Mouse(513);
    EXPECT_FALSE(Main().Visible());
    Tray().Mouse(513);
    ASSERT_TRUE(Main().Visible());

    EXPECT_TRUE(Tray().Shown().size() == 1u);
    RemoveTrayIcon(app->Context().tray);
    EXPECT_TRUE(Tray().Shown().empty());
    backend.FocusOtherProgram();
    backend.PressHotkey('1');  // still registered with the system, but no hook routes it
    EXPECT_EQ(Typed(), "AA");
    Main().SendMessage(TrayCallbackMessage, 1, 513);
    EXPECT_TRUE(Main().Visible());
    Tray().RestartTaskbar();
    EXPECT_TRUE(Tray().Shown().empty()) << "the taskbar message no longer reaches the hook";
}

TEST_F(TrayTest, ExitFromTheIconDuringACodeEndsBetweenLetters) {
    Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假", "每个字母间歇", "2", "起始值", "50"}));
    Start();
    SetCode(2, "ABCDEF");
    backend.FocusOtherProgram();
    bool clicked = false;
    backend.AddEventSource([&] {
        if (clicked || backend.Keys().Sent().empty()) return;
        clicked = true;
        backend.AnswerNextMessageBox(kIdOk);
        Tray().Mouse(517);
    });
    backend.PressHotkey('2');
    EXPECT_TRUE(clicked);
    EXPECT_EQ(Typed(), "A");
    ASSERT_FALSE(backend.Keys().Sent().empty());
    EXPECT_TRUE(backend.Keys().Sent().back().release) << "no key is left held down";
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(Tray().Deletes(), 1);
}

// ---- One running copy per folder ----

class SingleInstanceTest : public ProgramTest {};

TEST_F(SingleInstanceTest, ASecondStartInTheSameFolderShowsTheFirstAndEndsWithoutWriting) {
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        ProgramHarness first;
        first.Start();
        tk::Window& main = first.W().Window();
        if (hidden)
            first.Fake().Click(first.Control("超级链接框3"));
        else
            main.SetState(2);
        const std::vector<std::string> filesBefore = first.FileNames();
        const std::string settingsBefore = first.Settings();

        tk::FakeBackend secondBackend;
        Application second(secondBackend, first.runDir);
        second.Start();
        EXPECT_TRUE(second.AnotherCopyRuns());
        EXPECT_EQ(second.Run(), 0);
        EXPECT_TRUE(secondBackend.LiveWindows().empty());
        EXPECT_TRUE(secondBackend.Tray().Adds().empty());
        EXPECT_EQ(second.ReleaseRuns(), 0) << "nothing was created";
        EXPECT_EQ(secondBackend.KeyGuardianStarts(), 0) << "only the copy that runs guards keys";
        EXPECT_EQ(first.backend.KeyGuardianStarts(), 1);
        EXPECT_EQ(first.FileNames(), filesBefore);
        EXPECT_EQ(first.Settings(), settingsBefore);

        EXPECT_TRUE(main.Visible());
        EXPECT_EQ(main.State(), 0);
        EXPECT_TRUE(first.Fake().Alive());
        EXPECT_EQ(tk::FakeSingleInstance::ShowRequests(first.runDir.Path().string()), 1);
    }
}

TEST_F(SingleInstanceTest, StartsInOtherFoldersRunAndAnEndedCopyFreesItsFolder) {
    Start();
    ProgramHarness elsewhere;
    elsewhere.Start();
    EXPECT_FALSE(elsewhere.app->AnotherCopyRuns());
    EXPECT_TRUE(elsewhere.Fake().Alive());
    EXPECT_EQ(elsewhere.backend.Tray().Shown().size(), 1u);

    app.reset();
    tk::FakeBackend laterBackend;
    Application later(laterBackend, runDir);
    later.Start();
    EXPECT_FALSE(later.AnotherCopyRuns());
    EXPECT_EQ(laterBackend.LiveWindows().size(), 1u);
}

TEST(InstanceKeyTest, DiffersPerFolderAndStaysTheSame) {
    EXPECT_EQ(tk::InstanceKey("C:\\游戏\\工具"), tk::InstanceKey("C:\\游戏\\工具"));
    EXPECT_NE(tk::InstanceKey("C:\\游戏\\工具"), tk::InstanceKey("C:\\游戏\\工具2"));
    EXPECT_NE(tk::InstanceKey("/a/b"), tk::InstanceKey("/a/c"));
    EXPECT_EQ(tk::InstanceKey("").size(), 16u);
    EXPECT_EQ(tk::InstanceKey("a"), "af63dc4c8601ec8c") << "FNV-1a 64 of \"a\"";
}

}  // namespace
