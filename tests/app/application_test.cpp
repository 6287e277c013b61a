// Start-up, the main window as built, the two ways of ending, and the message box rules.
#include "app/application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "common/main_window_layout.h"
#include "common/message_box.h"
#include "tests/app/temp_run_directory.h"
#include "toolkit/fake/fake_backend.h"

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    tk::FakeBackend backend;
    TempRunDirectory runDir;
    Application app{backend, runDir};

    tk::FakeWindow& MainFake() { return *backend.FindWindow("MainWindow"); }
};

TEST_F(ApplicationTest, StartCreatesGlobalsAndOneMainWindowInTheRunDirectory) {
    app.Start();
    EXPECT_EQ(app.RunDirectory(), runDir.Path().string());
    EXPECT_EQ(std::filesystem::current_path(), runDir.Path());
    ASSERT_NE(app.Shared().profile, nullptr);
    // The start-up sequence ends by saving the options.
    EXPECT_EQ(app.Shared().profile->Path(), runDir.Path().string() + "\\青梧键匣.ini");
    EXPECT_EQ(app.Shared().profile->Section(), "通用选项");
    ASSERT_NE(app.Shared().trayIcon, nullptr);
    EXPECT_STREQ(app.Shared().trayIcon->tip.data(), "青梧键匣") << "the icon is shown at start";
    EXPECT_EQ(app.Shared().hotkeys->entries.size(), 10u) << "registered by the start-up sequence";
    EXPECT_EQ(backend.LiveWindows().size(), 1u);
    EXPECT_EQ(MainFake().GetText(-1), "松岚键宝 通用版 v2");
}

// What a crash left of the program's own (a write's temporary file, the probe of a start-up
// killed while it chose its folder) goes at the next start once old; a player's file that
// only begins alike stays.
TEST_F(ApplicationTest, StartRemovesOldFilesOfItsOwnThatACrashLeft) {
    struct Left {
        const char* name;
        bool old;
        bool removed;
    };
    const Left left[] = {{".qw-write-0a1b2c3d", true, true},   {".qw-probe-31337", true, true},
                         {".qw-write-5e6f7a8b", false, false}, {".qw-probe-31338", false, false},
                         {".qw-write-notes.txt", true, false}, {".qw-probe-notes", true, false}};
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const Left& file : left) {
        const std::filesystem::path path = runDir.Path() / file.name;
        std::ofstream(path) << "x";
        if (file.old) std::filesystem::last_write_time(path, now - std::chrono::hours(1));
    }
    app.Start();
    for (const Left& file : left) {
        EXPECT_EQ(std::filesystem::exists(runDir.Path() / file.name), !file.removed) << file.name;
    }
}

TEST_F(ApplicationTest, MainWindowControlsAreCreatedWithTheirLayoutContents) {
    MainWindow w(backend);
    struct Case {
        tk::EditBox box;
        const char* text;
    };
    for (Case k : {Case{w.编辑框起始, "100"}, Case{w.编辑框终止, "300"}, Case{w.编辑框按下, "100"},
                   Case{w.编辑框放开, "300"}, Case{w.编辑框秘籍, ""}, Case{w.编辑框库名称, ""}}) {
        EXPECT_EQ(k.box.Text(), k.text);
    }
    EXPECT_TRUE(w.选择框启用.Checked());
    EXPECT_FALSE(w.选择框执行时发声.Checked());
    EXPECT_FALSE(w.选择框小键盘.Checked());
    EXPECT_TRUE(w.列表框秘籍列表.Disabled());
    EXPECT_TRUE(w.编辑框作用.Disabled());
    EXPECT_FALSE(w.编辑框秘籍.Disabled());
    EXPECT_EQ(w.列表框秘籍库.Count(), 0);
    EXPECT_EQ(w.组合框秘籍间歇.Count(), 3);
    EXPECT_EQ(w.组合框秘籍间歇.ItemText(2), "固定");
    ASSERT_EQ(w.列表框秘籍列表.Rows(), 10);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(w.列表框秘籍列表.Cell(r, 0), std::to_string(r));
        EXPECT_EQ(w.列表框秘籍列表.Cell(r, 1), "");
        EXPECT_EQ(w.列表框秘籍列表.Cell(r, 2), "");
    }
    EXPECT_EQ(w.超级链接框3.Text(), "隐藏到托盘");
}

TEST(MainWindowLayout, EveryControlBelowTheBannerAndInsideTheWindowWidth) {
    const tk::WindowLayout& layout = MainWindowLayout();
    EXPECT_EQ(layout.outerWidth, 504);
    EXPECT_EQ(layout.outerHeight, 506);
    for (const tk::ControlLayout& c : layout.controls) {
        EXPECT_GE(c.y, 200) << c.name;
        EXPECT_LE(c.y + c.height, layout.clientHeight) << c.name;
        EXPECT_EQ(layout.IndexOf(c.name), &c - layout.controls.data()) << "duplicate " << c.name;
    }
}

TEST(MainWindowLayout, TabStopsFollowTheControlTableSkippingLabelsAndLinks) {
    std::vector<std::string> stops;
    for (const tk::ControlLayout& c : MainWindowLayout().controls) {
        if (tk::IsTabStopKind(c.kind)) stops.push_back(c.name);
    }
    EXPECT_EQ(stops, (std::vector<std::string>{
                         "列表框秘籍库", "列表框秘籍列表", "编辑框库名称", "超级按钮新建",
                         "超级按钮删除", "超级按钮清空", "编辑框秘籍", "编辑框作用",
                         "组合框秘籍间歇", "编辑框起始", "编辑框终止", "编辑框按下", "编辑框放开",
                         "选择框启用", "选择框执行时发声", "选择框小键盘"}));
}

TEST_F(ApplicationTest, SpinnerBoxesTakeOnlyDigitsAndMinusFromTheKeyboard) {
    app.Start();
    const int press = MainWindowLayout().IndexOf("编辑框按下");
    app.Main().编辑框按下.SetText("");
    MainFake().TypeText(press, "1a-2 ");
    EXPECT_EQ(app.Main().编辑框按下.Text(), "1-2");
}

TEST_F(ApplicationTest, EscClosesTheMainWindowAndEndsWithCodeZeroReleasingOnce) {
    app.Start();
    MainFake().PressKey(-1, tk::FakeKey::Escape);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.ReleaseRuns(), 1);
    EXPECT_EQ(app.Shared().profile, nullptr);
    EXPECT_TRUE(backend.MessageBoxes().empty()) << "no prompt on close";
}

TEST_F(ApplicationTest, EndProgramFromAHandlerEndsTheLoopAndReleasesOnce) {
    app.Start();
    app.Main().选择框执行时发声.OnClicked([&] { app.EndProgram(); });
    tk::FakeWindow* main = &MainFake();
    int sound = MainWindowLayout().IndexOf("选择框执行时发声");
    int id = backend.AddEventSource([&] { main->Click(sound); });
    EXPECT_EQ(app.Run(), 0);
    backend.RemoveEventSource(id);
    EXPECT_TRUE(backend.LiveWindows().empty());
    EXPECT_EQ(app.ReleaseRuns(), 1);
}

TEST_F(ApplicationTest, ClosingMainWindowWhileAnotherIsOpenKeepsTheProgramRunning) {
    app.Start();
    tk::WindowLayout otherLayout{.name = "Other", .caption = "关于"};
    tk::Window other(backend, otherLayout);
    MainFake().Close();
    int turns = 0;
    bool mainGoneWhileOtherOpen = false;
    int id = backend.AddEventSource([&] {
        if (++turns == 3) {
            mainGoneWhileOtherOpen = !app.Main().Window().Exists() && other.Exists();
            other.Destroy();
        }
    });
    EXPECT_EQ(app.Run(), 0);
    backend.RemoveEventSource(id);
    EXPECT_TRUE(mainGoneWhileOtherOpen);
    EXPECT_GE(turns, 3);
    EXPECT_EQ(app.ReleaseRuns(), 1);
}

// ---- ShowMessageBox ----

TEST(ShowMessageBox, CaptionDefaultsAndStyleAddsExclamationAndSystemModal) {
    struct Case {
        int buttons;
        const char* title;
        const char* caption;
        unsigned style;
    };
    for (Case k : {Case{0, "", "苏木：", 48 + 4096}, Case{1, "", "苏木：", 1 + 48 + 4096},
                   Case{1, "提示", "提示", 1 + 48 + 4096}, Case{1 + 16, "", "苏木：", 17 + 4096},
                   Case{32, "", "苏木：", 32 + 4096}}) {
        tk::FakeBackend backend;
        backend.AnswerNextMessageBox(1);
        ShowMessageBox(backend, "文本", k.buttons, k.title);
        ASSERT_EQ(backend.MessageBoxes().size(), 1u);
        EXPECT_EQ(backend.MessageBoxes()[0].caption, k.caption) << k.buttons;
        EXPECT_EQ(backend.MessageBoxes()[0].style, k.style) << k.buttons;
        EXPECT_EQ(backend.MessageBoxes()[0].text, "文本");
    }
}

TEST(ShowMessageBox, MapsTheNativeAnswerAndALoneOkIsAlwaysZero) {
    struct Case {
        int buttons;
        int native;
        int result;
    };
    for (Case k : {Case{1, 1, 0}, Case{1, 2, 1}, Case{1, 0, 1}, Case{0, 1, 0}, Case{0, 2, 0},
                   Case{2, 3, 2}, Case{2, 4, 3}, Case{2, 5, 4}, Case{4, 6, 5}, Case{4, 7, 6}}) {
        tk::FakeBackend backend;
        backend.AnswerNextMessageBox(k.native);
        EXPECT_EQ(ShowMessageBox(backend, "x", k.buttons, ""), k.result)
            << "buttons " << k.buttons << " native " << k.native;
    }
}

TEST(ShowMessageBox, EventsKeepArrivingWhileTheBoxIsOpen) {
    tk::FakeBackend backend;
    int drains = 0;
    backend.AddEventSource([&] { ++drains; });
    backend.AnswerNextMessageBox(1);
    ShowMessageBox(backend, "x", 0, "");
    EXPECT_GE(drains, 1);
}

}  // namespace
