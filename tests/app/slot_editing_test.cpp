// Editing the slots: filling the boxes from the selected row, the capital-letters rule, and
// every change written at once, code before effect.
#include <filesystem>

#include "tests/app/program_fixture.h"
#include "toolkit/encoding.h"

namespace {

class SlotEditingTest : public ProgramTest {
protected:
    // Starts with one selected library "lib" holding `content`.
    void StartWith(const std::string& content) {
        Put("lib.秘籍", content);
        Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "lib"}));
        Start();
    }
    int Slots() { return Control("列表框秘籍列表"); }
    int CodeBox() { return Control("编辑框秘籍"); }
};

TEST_F(SlotEditingTest, SelectingARowOfAnEmptyFileWritesCodeThenEffect) {
    StartWith("");
    EXPECT_TRUE(W().编辑框作用.Disabled()) << "as created, until a row is selected";
    Fake().ClickRow(Slots(), 4);
    EXPECT_EQ(File("lib.秘籍"), Ini("列表", {"键4秘籍", "", "键4作用", ""}));
    EXPECT_FALSE(W().编辑框秘籍.Disabled());
    EXPECT_FALSE(W().编辑框作用.Disabled());
}

TEST_F(SlotEditingTest, EveryKeystrokeIsStoredAndShownInTheRow) {
    StartWith("");
    Fake().ClickRow(Slots(), 0);
    Fake().TypeText(CodeBox(), "A");
    EXPECT_EQ(File("lib.秘籍"), Ini("列表", {"键0秘籍", "A", "键0作用", ""}));
    Fake().TypeText(CodeBox(), "B");
    EXPECT_EQ(File("lib.秘籍"), Ini("列表", {"键0秘籍", "AB", "键0作用", ""}));
    EXPECT_EQ(W().列表框秘籍列表.Cell(0, 1), "AB");
    Fake().TypeText(Control("编辑框作用"), "无敌 mode!");
    EXPECT_EQ(File("lib.秘籍"), Ini("列表", {"键0秘籍", "AB", "键0作用", "无敌 mode!"}));
    EXPECT_EQ(W().列表框秘籍列表.Cell(0, 2), "无敌 mode!");
}

TEST_F(SlotEditingTest, OnlyCapitalLettersMayBeTypedIntoTheCode) {
    StartWith(Ini("列表", {"键1秘籍", "AB", "键1作用", ""}));
    Fake().ClickRow(Slots(), 1);
    const std::string stored = File("lib.秘籍");
    // Lower case, digit, space, punctuation, backspace, Esc, Ctrl+V, a Chinese character.
    for (int code : std::vector<int>{'a', 'z', '0', ' ', '@', '[', 8, 27, 22, 0xD6D0}) {
        SCOPED_TRACE(code);
        size_t boxes = backend.MessageBoxes().size();
        Fake().TypeChar(CodeBox(), code);
        ASSERT_EQ(backend.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(backend.MessageBoxes().back().text, "只能输入大写字母！");
        EXPECT_EQ(backend.MessageBoxes().back().caption, "苏木：");
        EXPECT_EQ(backend.MessageBoxes().back().style, 48u + 4096u);
        EXPECT_EQ(W().编辑框秘籍.Text(), "AB");
        EXPECT_EQ(File("lib.秘籍"), stored);
    }
    Fake().TypeText(CodeBox(), "Z");
    EXPECT_EQ(File("lib.秘籍"), Ini("列表", {"键1秘籍", "ABZ", "键1作用", ""}));
}

TEST_F(SlotEditingTest, TheDeleteKeyDeletesAndTheChangeIsStored) {
    StartWith(Ini("列表", {"键2秘籍", "ABC"}));
    Fake().ClickRow(Slots(), 2);
    Fake().PressKey(CodeBox(), tk::FakeKey::Home);
    Fake().PressKey(CodeBox(), tk::FakeKey::Delete);
    EXPECT_EQ(W().编辑框秘籍.Text(), "BC");
    EXPECT_EQ(File("lib.秘籍"), Ini("列表", {"键2秘籍", "BC", "键2作用", ""}));
    EXPECT_TRUE(backend.MessageBoxes().empty());
}

TEST_F(SlotEditingTest, CursorKeysMoveToAnotherRowAndWriteItsValuesBackUnchanged) {
    StartWith(Ini("列表", {"键5秘籍", "FIVE", "键6秘籍", "SIX", "键6作用", "六"}));
    Fake().ClickRow(Slots(), 5);
    Fake().PressKey(Slots(), tk::FakeKey::Down);
    EXPECT_EQ(W().列表框秘籍列表.Selected(), 6);
    EXPECT_EQ(W().编辑框秘籍.Text(), "SIX");
    EXPECT_EQ(W().编辑框作用.Text(), "六");
    EXPECT_EQ(File("lib.秘籍"),
              Ini("列表", {"键5秘籍", "FIVE", "键6秘籍", "SIX", "键6作用", "六", "键5作用", ""}));
}

TEST_F(SlotEditingTest, AClickOnTheSelectedRowRefillsTheBoxesFromTheRow) {
    StartWith(Ini("列表", {"键7秘籍", "SEVEN"}));
    Fake().ClickRow(Slots(), 7);
    W().列表框秘籍列表.SetCell(7, 1, "OTHER");  // as if typed by a digit's code elsewhere
    Fake().ClickRow(Slots(), 7);
    EXPECT_EQ(W().编辑框秘籍.Text(), "OTHER");
    EXPECT_EQ(File("lib.秘籍"), Ini("列表", {"键7秘籍", "OTHER", "键7作用", ""}));
}

TEST_F(SlotEditingTest, AClickOnTheEmptyPartOfTheSlotListEmptiesTheBoxesAndStoresNothing) {
    StartWith(Ini("列表", {"键2秘籍", "ABC"}));
    Fake().ClickRow(Slots(), 2);
    const std::string stored = File("lib.秘籍");
    Fake().ClickEmptyPart(Slots());
    EXPECT_EQ(W().列表框秘籍列表.Selected(), -1);
    EXPECT_EQ(W().编辑框秘籍.Text(), "");
    EXPECT_EQ(W().编辑框作用.Text(), "");
    EXPECT_FALSE(W().编辑框秘籍.Disabled());
    EXPECT_FALSE(W().编辑框作用.Disabled());
    Fake().TypeText(CodeBox(), "Q");
    EXPECT_EQ(File("lib.秘籍"), stored);
    EXPECT_EQ(W().列表框秘籍列表.Cell(2, 1), "ABC");
    // The row kept the focus: clicking it again is a click, not a row change, and refills.
    Fake().ClickRow(Slots(), 2);
    EXPECT_EQ(W().编辑框秘籍.Text(), "ABC");
    Fake().TypeText(CodeBox(), "D");
    EXPECT_EQ(File("lib.秘籍"), Ini("列表", {"键2秘籍", "ABCD", "键2作用", ""}));
}

TEST_F(SlotEditingTest, TypingWithNoSelectedRowStoresNothing) {
    // No library matches the stored name, so none is loaded and the code box keeps the
    // enabled state it was created with.
    Put("lib.秘籍", Ini("列表", {"键0秘籍", "A"}));
    Start();
    Fake().ChooseItem(Control("列表框秘籍库"), 0);
    EXPECT_TRUE(W().编辑框秘籍.Disabled()) << "loading with no selected row disables the boxes";
    W().编辑框秘籍.SetDisabled(false);
    Fake().TypeText(CodeBox(), "QQ");
    EXPECT_EQ(W().编辑框秘籍.Text(), "QQ");
    EXPECT_EQ(File("lib.秘籍"), Ini("列表", {"键0秘籍", "A"}));
    EXPECT_EQ(SlotColumn(1)[0], "A");
}

TEST_F(SlotEditingTest, AnUnreadableLibraryIsNeverReplacedByAWrite) {
    StartWith(Ini("列表", {"键0秘籍", "A", "键9秘籍", "NINE"}));
    Fake().ClickRow(Slots(), 0);
    std::filesystem::path file = runDir.Path() / tk::GbkToUtf8("lib.秘籍").value();
    std::filesystem::permissions(file, std::filesystem::perms::none);
    if (runDir.ReadBytes(PathOf("lib.秘籍"))) {
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        // Root reads anything; a directory in place of the file is unreadable for all.
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
    }
    Fake().TypeText(CodeBox(), "B");
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    if (std::filesystem::is_directory(file)) {
        EXPECT_TRUE(std::filesystem::is_empty(file));
    } else {
        EXPECT_EQ(File("lib.秘籍"),
                  Ini("列表", {"键0秘籍", "A", "键9秘籍", "NINE"}) + std::string());
    }
    EXPECT_EQ(W().列表框秘籍列表.Cell(0, 1), "AB") << "the row shows the edit all the same";
}

}  // namespace
