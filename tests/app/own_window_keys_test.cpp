// The digit keys while the program's own window has the keyboard focus: ordinary keys for
// the focused box, typed as the user types them there, and never a code.
#include "tests/app/program_fixture.h"

namespace {

constexpr const char* kWarning = "只能输入大写字母！";

class OwnWindowKeysTest : public ProgramTest {
protected:
    // The library "lib" with slot 1's code "AB"; the digits of the chosen keyboard, a fixed
    // pause (its number box is enabled then).
    void StartWith(ProgramHarness& t, bool numpad) {
        t.Put("lib.秘籍", Ini("列表", {"键1秘籍", "AB"}));
        t.Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "lib", "小键盘", numpad ? "真" : "假",
                                               "每个字母间歇", "2"}));
        t.Start();
    }
    static unsigned One(bool numpad) { return numpad ? 97 : 49; }
};

TEST_F(OwnWindowKeysTest, ADigitGoesToTheFocusedBoxAsTypedThereAndTypesNoCode) {
    for (bool numpad : {false, true}) {
        SCOPED_TRACE(numpad ? "keypad" : "main row");
        ProgramHarness t;
        StartWith(t, numpad);
        const unsigned one = One(numpad);

        // The name box: the library is renamed, as typing the digit there does.
        t.Fake().Click(Control("编辑框库名称"));
        EXPECT_FALSE(t.backend.PressHotkey(one)) << "the hotkey fired";
        EXPECT_EQ(t.W().编辑框库名称.Text(), "lib1");
        EXPECT_EQ(t.LibraryItems(), std::vector<std::string>{"lib1"});
        EXPECT_EQ(t.File("lib1.秘籍"), Ini("列表", {"键1秘籍", "AB"}));
        EXPECT_FALSE(t.Exists("lib.秘籍"));
        EXPECT_NE(t.Settings().find("上次秘籍=lib1"), std::string::npos);

        // A number box takes digits, and the setting is saved.
        t.Fake().Click(Control("编辑框起始"));
        EXPECT_FALSE(t.backend.PressHotkey(one));
        EXPECT_EQ(t.W().编辑框起始.Text(), "1001");
        EXPECT_NE(t.Settings().find("起始值=1001"), std::string::npos);

        // The code box refuses it with its warning; a digit pressed while the warning is
        // open goes to the warning, which takes no characters.
        t.Fake().ClickRow(Control("列表框秘籍列表"), 1);
        t.Fake().Click(Control("编辑框秘籍"));
        const std::string stored = t.File("lib1.秘籍");
        const size_t boxes = t.backend.MessageBoxes().size();
        bool firedInBox = true;
        t.backend.AnswerNextMessageBox([&](const tk::FakeMessageBox&) {
            firedInBox = t.backend.PressHotkey(one);
            return 1;
        });
        EXPECT_FALSE(t.backend.PressHotkey(one));
        ASSERT_EQ(t.backend.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(t.backend.MessageBoxes().back().text, kWarning);
        EXPECT_FALSE(firedInBox) << "the hotkey fired while the warning had the focus";
        EXPECT_EQ(t.W().编辑框秘籍.Text(), "AB");
        EXPECT_EQ(t.File("lib1.秘籍"), stored);

        EXPECT_TRUE(t.backend.Keys().Sent().empty()) << "a code was typed";
        EXPECT_EQ(t.app->Context().BusyFlag, 0);
    }
}

TEST_F(OwnWindowKeysTest, WithAnotherProgramFocusedTheDigitTypesItsCodeAsBefore) {
    StartWith(*this, false);
    Fake().Click(Control("编辑框库名称"));
    backend.FocusOtherProgram();  // the player switches to the game
    EXPECT_TRUE(backend.PressHotkey(One(false)));
    std::string typed;
    for (const tk::SentKey& key : backend.Keys().Sent()) {
        if (!key.release) typed += static_cast<char>(key.virtualKey);
    }
    EXPECT_EQ(typed, "AB");
    EXPECT_EQ(W().编辑框库名称.Text(), "lib");
    EXPECT_TRUE(Exists("lib.秘籍"));
}

}  // namespace
