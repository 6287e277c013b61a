// What the player is told when a file cannot be written or a digit cannot be a hotkey: one
// message per file and cause, the changes kept and written once the cause is gone, and the
// digits another program holds named at start and in the icon's tip, as is a Wayland desktop.
#include <string>
#include <vector>

#include "tests/app/program_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class WriteFailureTest : public ProgramTest {
protected:
    int Boxes() { return static_cast<int>(backend.MessageBoxes().size()); }
    const std::string& LastBox() { return backend.MessageBoxes().back().text; }
    // Starts with one selected library "lib" holding `content`.
    void StartWithLibrary(const std::string& content) {
        Put("lib.秘籍", content);
        Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "lib"}));
        Start();
    }
    void FailWrites(const std::string& name, tk::FileError cause) {
        runDir.failingWrites[PathOf(name)] = cause;
    }
    void Heal(const std::string& name) { runDir.failingWrites.erase(PathOf(name)); }
    int Slots() { return Control("列表框秘籍列表"); }
    int CodeBox() { return Control("编辑框秘籍"); }
};

TEST_F(WriteFailureTest, EachCauseIsToldOncePerFileNamingTheFileAndTheReason) {
    struct Case {
        tk::FileError cause;
        const char* reason;
    };
    for (const Case& c :
         {Case{tk::FileError::kReadOnly, "只读"}, Case{tk::FileError::kDiskFull, "磁盘已满"},
          Case{tk::FileError::kNoFolder, "文件夹已不存在"},
          Case{tk::FileError::kUnnamable, "代码页"}, Case{tk::FileError::kOther, "拒绝写入"}}) {
        SCOPED_TRACE(c.reason);
        ProgramHarness t;
        t.Start();
        t.Fake().ChooseItem(t.Control("组合框秘籍间歇"), 1);  // "随机" opens the pause boxes
        const size_t before = t.backend.MessageBoxes().size();
        t.runDir.failingWrites[t.PathOf("青梧键匣.ini")] = c.cause;
        // Every keystroke saves the options: a stream of failures, one message.
        for (const char* digit : {"1", "2", "3"}) t.Fake().TypeText(t.Control("编辑框起始"), digit);
        ASSERT_EQ(t.backend.MessageBoxes().size(), before + 1);
        const std::string& text = t.backend.MessageBoxes().back().text;
        EXPECT_TRUE(Has(text, "“青梧键匣.ini”")) << text;
        EXPECT_TRUE(Has(text, c.reason)) << text;
        EXPECT_TRUE(Has(text, t.runDir.Path().string())) << text;
        EXPECT_EQ(t.W().编辑框起始.Text(), "100123");
    }
}

TEST_F(WriteFailureTest, ANewCauseOrANewFileIsToldAgainAndTheSameTroubleAfterAWriteSucceeded) {
    StartWithLibrary("");
    // Each change of the pause mode writes the settings (values typed into a box would soon
    // reach the 5000 ms ceiling and stop changing).
    int mode = 1;
    auto changeSettings = [&] {
        mode = mode == 1 ? 2 : 1;
        Fake().ChooseItem(Control("组合框秘籍间歇"), mode);
    };
    Fake().ChooseItem(Control("组合框秘籍间歇"), mode);
    const int atStart = Boxes();
    FailWrites("青梧键匣.ini", tk::FileError::kReadOnly);
    changeSettings();
    changeSettings();
    EXPECT_EQ(Boxes(), atStart + 1);

    FailWrites("青梧键匣.ini", tk::FileError::kDiskFull);  // another cause, same file
    changeSettings();
    EXPECT_EQ(Boxes(), atStart + 2);
    EXPECT_TRUE(Has(LastBox(), "磁盘已满"));

    FailWrites("lib.秘籍", tk::FileError::kDiskFull);  // the same cause, another file
    Fake().ClickRow(Slots(), 0);
    Fake().TypeText(CodeBox(), "A");
    EXPECT_EQ(Boxes(), atStart + 3);
    EXPECT_TRUE(Has(LastBox(), "“lib.秘籍”"));

    // Written again, then the same trouble anew: the player hears of it again.
    Heal("青梧键匣.ini");
    changeSettings();
    EXPECT_EQ(Boxes(), atStart + 3);
    FailWrites("青梧键匣.ini", tk::FileError::kReadOnly);
    changeSettings();
    EXPECT_EQ(Boxes(), atStart + 4);
    EXPECT_TRUE(Has(LastBox(), "只读"));
}

TEST_F(WriteFailureTest, SlotsTypedWhileTheLibraryCannotBeWrittenAreKeptAndWrittenAtTheNextChange) {
    StartWithLibrary(Ini("列表", {"键0秘籍", "OLD"}));
    const std::string before = File("lib.秘籍");
    FailWrites("lib.秘籍", tk::FileError::kReadOnly);
    Fake().ClickRow(Slots(), 1);
    Fake().TypeText(CodeBox(), "AB");
    Fake().ClickRow(Slots(), 2);
    Fake().TypeText(Control("编辑框作用"), "钱");
    EXPECT_EQ(File("lib.秘籍"), before);

    // Away to another library and back: what was typed is still there.
    Fake().Click(Control("超级按钮新建"));
    Fake().ChooseItem(Control("列表框秘籍库"), 0);
    EXPECT_EQ(SlotColumn(1)[1], "AB");
    EXPECT_EQ(SlotColumn(2)[2], "钱");

    Heal("lib.秘籍");
    Fake().ClickRow(Slots(), 3);
    Fake().TypeText(CodeBox(), "C");
    EXPECT_EQ(File("lib.秘籍"),
              Ini("列表", {"键0秘籍", "OLD", "键1秘籍", "AB", "键1作用", "", "键2秘籍", "",
                           "键2作用", "钱", "键3秘籍", "C", "键3作用", ""}));
}

TEST_F(WriteFailureTest, OptionsChangedWhileTheSettingsCannotBeWrittenReachTheFileAtTheNextChange) {
    Start();
    Fake().ChooseItem(Control("组合框秘籍间歇"), 1);  // "随机" opens the pause boxes
    FailWrites("青梧键匣.ini", tk::FileError::kDiskFull);
    Fake().Click(Control("选择框执行时发声"));
    Fake().TypeText(Control("编辑框终止"), "0");
    EXPECT_TRUE(Has(Settings(), "执行时发声=真"));
    EXPECT_TRUE(Has(Settings(), "终止值=300\r\n"));

    Heal("青梧键匣.ini");
    Fake().Click(Control("选择框小键盘"));
    EXPECT_TRUE(Has(Settings(), "执行时发声=假"));
    EXPECT_TRUE(Has(Settings(), "小键盘=假"));
    EXPECT_TRUE(Has(Settings(), "终止值=3000\r\n"));
}

TEST_F(WriteFailureTest, ALibraryThatCouldNotBeCreatedIsToldAndWrittenAtItsFirstChange) {
    Start();
    const int atStart = Boxes();
    FailWrites("秘籍库2.秘籍", tk::FileError::kReadOnly);
    Fake().Click(Control("超级按钮新建"));
    EXPECT_EQ(Boxes(), atStart + 1);
    EXPECT_TRUE(Has(LastBox(), "“秘籍库2.秘籍”"));
    EXPECT_EQ(LibraryItems(), (std::vector<std::string>{"秘籍库1", "秘籍库2"}));

    Heal("秘籍库2.秘籍");
    Fake().ClickRow(Slots(), 0);
    EXPECT_EQ(File("秘籍库2.秘籍"), Ini("列表", {"键0秘籍", "", "键0作用", ""}));
}

TEST_F(WriteFailureTest, NamesTheSystemCannotMakeAreToldOnceAtStartAndNotAgainPerFile) {
    runDir.namesWork = false;
    Start();
    ASSERT_EQ(Boxes(), 1);
    EXPECT_TRUE(Has(LastBox(), "代码页"));
    EXPECT_TRUE(Has(LastBox(), "LC_ALL=zh_CN.UTF-8"));
    EXPECT_EQ(FileNames(), std::vector<std::string>{});

    // The session still works in memory, without a box per file.
    Fake().ChooseItem(Control("列表框秘籍库"), 0);
    Fake().ClickRow(Slots(), 0);
    Fake().TypeText(CodeBox(), "AB");
    Fake().ChooseItem(Control("组合框秘籍间歇"), 1);
    Fake().TypeText(Control("编辑框起始"), "5");
    EXPECT_EQ(Boxes(), 1);
    EXPECT_EQ(W().编辑框起始.Text(), "1005");
    EXPECT_EQ(SlotColumn(1)[0], "AB");
}

TEST_F(WriteFailureTest, AWorkingStartShowsNoMessage) {
    Start();
    EXPECT_EQ(Boxes(), 0);
    EXPECT_EQ(backend.Tray().Shown().at(0).tip, "青梧键匣");
}

TEST_F(WriteFailureTest, DigitsAnotherProgramHoldsAreNamedOnceAtStartAndStayInTheTip) {
    struct Case {
        bool numpad;
        std::vector<int> held;
        std::string named;  // in the message and the tip
    };
    for (const Case& c :
         {Case{false, {3, 7}, "数字键 3、7"}, Case{true, {3, 7}, "小键盘数字键 3、7"},
          Case{false, {0}, "数字键 0"},
          Case{false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "数字键 0、1、2、3、4、5、6、7、8、9"}}) {
        SCOPED_TRACE(c.named);
        ProgramHarness t;
        t.Put("青梧键匣.ini", Ini("通用选项", {"小键盘", c.numpad ? "真" : "假"}));
        for (int d : c.held)
            t.backend.Hotkeys().SetRefused(static_cast<unsigned>((c.numpad ? 96 : 48) + d));
        t.Start();
        ASSERT_EQ(t.backend.MessageBoxes().size(), 1u);
        const std::string& text = t.backend.MessageBoxes().back().text;
        EXPECT_TRUE(Has(text, c.named + " 已被其他程序占用")) << text;
        EXPECT_EQ(Has(text, "其余数字键照常工作"), c.held.size() < 10) << text;
        EXPECT_TRUE(t.W().选择框启用.Checked());
        EXPECT_EQ(t.backend.Hotkeys().Active().size(), 10 - c.held.size());

        std::string tipNamed = c.named;
        tipNamed.erase(tipNamed.find(' '), 1);
        EXPECT_EQ(t.backend.Tray().Shown().at(0).tip,
                  "青梧键匣\n未生效：" + tipNamed + "（被其他程序占用）");

        // Clearing and ticking "启用" again: no further box; the tip follows.
        t.Fake().Click(t.Control("选择框启用"));
        EXPECT_EQ(t.backend.Tray().Shown().at(0).tip, "青梧键匣");
        t.Fake().Click(t.Control("选择框启用"));
        EXPECT_EQ(t.backend.MessageBoxes().size(), 1u);
        EXPECT_EQ(t.backend.Tray().Shown().at(0).tip,
                  "青梧键匣\n未生效：" + tipNamed + "（被其他程序占用）");
    }
}

TEST_F(WriteFailureTest, AWaylandDesktopIsNamedOnceAtStartWithWhatReachesWhereAndInTheTip) {
    struct Case {
        const char* what;
        tk::DesktopReach reach;
        const char* notice;   // a part of the start box; null: no box
        const char* keyLine;  // the tip's line on the keys
    };
    for (const Case& c :
         {Case{"X desktop", {false, true, false}, nullptr, nullptr},
          Case{"virtual keyboard", {true, true, false}, "qingwu --press N",
               "经 Wayland 虚拟键盘输入"},
          Case{"remote interaction allowed", {true, true, true}, "远程交互输入，任何窗口",
               "经桌面远程交互输入"},
          Case{"no virtual keyboard", {true, false, false}, "若桌面询问是否允许远程交互，请允许",
               "只能输入到 X 窗口"}}) {
        SCOPED_TRACE(c.what);
        ProgramHarness t;
        t.backend.SetDesktopReach(c.reach);
        t.Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假"}));
        t.backend.Hotkeys().SetRefused(51);  // its box comes first, as it always did
        t.Start();
        const auto& boxes = t.backend.MessageBoxes();
        ASSERT_EQ(boxes.size(), c.notice ? 2u : 1u);
        EXPECT_TRUE(Has(boxes[0].text, "数字键 3 已被其他程序占用")) << boxes[0].text;
        const std::string refused = "青梧键匣\n未生效：数字键3（被其他程序占用）";
        if (!c.notice) {
            EXPECT_EQ(t.backend.Tray().Shown().at(0).tip, refused);
            continue;
        }
        EXPECT_TRUE(Has(boxes[1].text, "数字键热键只在 X 窗口（XWayland）中生效")) << boxes[1].text;
        EXPECT_TRUE(Has(boxes[1].text, c.notice)) << boxes[1].text;
        const std::string hotkeyLine = "热键只在 X 窗口生效";
        EXPECT_EQ(t.backend.Tray().Shown().at(0).tip,
                  refused + "\n" + hotkeyLine + "\n" + c.keyLine);
        // Without hotkeys only the keys' line stays; no further box either way.
        t.Fake().Click(t.Control("选择框启用"));
        EXPECT_EQ(t.backend.Tray().Shown().at(0).tip, std::string("青梧键匣\n") + c.keyLine);
        t.Fake().Click(t.Control("选择框启用"));
        EXPECT_EQ(t.backend.Tray().Shown().at(0).tip,
                  refused + "\n" + hotkeyLine + "\n" + c.keyLine);
        EXPECT_EQ(boxes.size(), 2u);
    }
}

TEST_F(WriteFailureTest, FreeDigitsStillTypeWhenOthersAreHeld) {
    Put("青梧键匣.ini", Ini("通用选项", {"小键盘", "假", "上次秘籍", "lib"}));
    Put("lib.秘籍", Ini("列表", {"键4秘籍", "XY", "键7秘籍", "Q"}));
    backend.Hotkeys().SetRefused(51);
    backend.Hotkeys().SetRefused(55);
    Start();
    backend.FocusOtherProgram();
    EXPECT_FALSE(backend.PressHotkey(55));
    EXPECT_TRUE(backend.Keys().Sent().empty());
    ASSERT_TRUE(backend.PressHotkey(52));
    ASSERT_FALSE(backend.Keys().Sent().empty());
    EXPECT_EQ(backend.Keys().Sent()[0].virtualKey, static_cast<unsigned>('X'));
}

}  // namespace
