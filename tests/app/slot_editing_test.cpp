// Editing the slots: filling the boxes from the selected row, the capital-letters rule, and
// every change written at once, code before effect.
#include <algorithm>
#include <filesystem>
#include <functional>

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

TEST_F(SlotEditingTest, TextPutIntoTheCodeWithoutTypingIsHeldToCapitalLettersToo) {
    StartWith(Ini("列表", {"键1秘籍", "AB", "键1作用", ""}));
    Fake().ClickRow(Slots(), 1);
    struct Way {
        const char* what;
        std::function<void(const std::string&)> put;
    };
    const Way ways[] = {
        {"Shift+Insert",
         [&](const std::string& text) {
             backend.SetClipboardText(text);
             Fake().PressShiftInsert(CodeBox());
         }},
        {"the Paste item of the box's menu",
         [&](const std::string& text) {
             backend.SetClipboardText(text);
             Fake().PasteFromMenu(CodeBox());
         }},
        {"an input method's commit",
         [&](const std::string& text) { Fake().CommitInputMethod(CodeBox(), text); }},
        {"a drop", [&](const std::string& text) { Fake().DropText(CodeBox(), text); }},
    };
    std::string code = "AB";
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        const std::string stored = File("lib.秘籍");
        size_t boxes = backend.MessageBoxes().size();
        way.put("hesoyamx");
        ASSERT_EQ(backend.MessageBoxes().size(), boxes + 1) << "one warning for the whole text";
        EXPECT_EQ(backend.MessageBoxes().back().text, "只能输入大写字母！");
        EXPECT_EQ(backend.MessageBoxes().back().style, 48u + 4096u);
        EXPECT_EQ(W().编辑框秘籍.Text(), code);
        EXPECT_EQ(W().列表框秘籍列表.Cell(1, 1), code);
        EXPECT_EQ(File("lib.秘籍"), stored);

        way.put("HESOYAM");
        code += "HESOYAM";
        EXPECT_EQ(backend.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(W().列表框秘籍列表.Cell(1, 1), code);
        EXPECT_EQ(File("lib.秘籍"), Ini("列表", {"键1秘籍", code, "键1作用", ""}));
    }
}

// The effect text is stored as GBK: what GBK cannot hold is refused at the box, however it
// comes in, so that what the box shows is what the file keeps.
TEST_F(SlotEditingTest, TheEffectRefusesCharactersGbkCannotHoldWithOneWarning) {
    constexpr char kWarning[] = "含有无法保存的字符，不能输入！";
    struct Text {
        const char* what;
        const char8_t* utf8;
        const char* typed;    // GBK: what typing it character by character adds
        size_t typedWarnings;  // one for each character refused
        const char* put;      // GBK: what putting it in whole adds; null when refused
    };
    const Text texts[] = {
        {"an emoji", u8"\U0001F600", "", 1, nullptr},
        {"sharp s", u8"\u00DF", "", 1, nullptr},
        {"n with tilde", u8"\u00F1", "", 1, nullptr},
        {"a heart", u8"\u2764", "", 1, nullptr},
        {"Korean", u8"\uD55C\uAD6D\uC5B4", "", 3, nullptr},
        {"Chinese, then an emoji", u8"\u65E0\u654C\U0001F600", "无敌", 1, nullptr},
        {"Chinese", u8"\u65E0\u654C\u6A21\u5F0F", "无敌模式", 0, "无敌模式"},
        {"pinyin and Greek", u8"\u00E9\u00FC\u03B1", "éüα", 0, "éüα"},
        {"a question mark", u8"?", "?", 0, "?"},
    };
    using Put = std::function<void(ProgramHarness&, int, const std::string&)>;
    struct Way {
        const char* what;
        Put put;
    };
    const Way ways[] = {
        {"Ctrl+V",
         [](ProgramHarness& t, int box, const std::string& utf8) {
             t.backend.SetClipboardUtf8(utf8);
             t.Fake().TypeChar(box, 22);
         }},
        {"Shift+Insert",
         [](ProgramHarness& t, int box, const std::string& utf8) {
             t.backend.SetClipboardUtf8(utf8);
             t.Fake().PressShiftInsert(box);
         }},
        {"the box's menu",
         [](ProgramHarness& t, int box, const std::string& utf8) {
             t.backend.SetClipboardUtf8(utf8);
             t.Fake().PasteFromMenu(box);
         }},
        {"an input method's commit",
         [](ProgramHarness& t, int box, const std::string& utf8) {
             t.Fake().CommitInputMethodUtf8(box, utf8);
         }},
        {"a drop", [](ProgramHarness& t, int box,
                      const std::string& utf8) { t.Fake().DropUtf8(box, utf8); }},
    };
    const Put typing = [](ProgramHarness& t, int box, const std::string& utf8) {
        for (size_t i = 0, n = 1; i < utf8.size(); i += n) {
            for (n = 1; i + n < utf8.size() && (utf8[i + n] & 0xC0) == 0x80; ++n) {
            }
            t.Fake().TypeUtf8Char(box, utf8.substr(i, n));
        }
    };
    for (const Text& text : texts) {
        for (size_t w = 0; w <= std::size(ways); ++w) {
            bool typed = w == std::size(ways);
            SCOPED_TRACE(std::string(typed ? "typing" : ways[w].what) + ", " + text.what);
            ProgramHarness t;
            t.Put("lib.秘籍", Ini("列表", {"键1秘籍", "AB", "键1作用", "效果"}));
            t.Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "lib"}));
            t.Start();
            t.Fake().ClickRow(t.Control("列表框秘籍列表"), 1);
            int box = t.Control("编辑框作用");
            (typed ? typing : ways[w].put)(t, box, reinterpret_cast<const char*>(text.utf8));

            std::string added = typed ? text.typed : (text.put ? text.put : "");
            size_t warnings = typed ? text.typedWarnings : (text.put ? 0 : 1);
            EXPECT_EQ(t.W().编辑框作用.Text(), "效果" + added);
            EXPECT_EQ(t.Fake().CountNotGbk(box), 0) << "the box holds nothing GBK cannot";
            EXPECT_EQ(t.W().列表框秘籍列表.Cell(1, 2), "效果" + added);
            EXPECT_EQ(t.File("lib.秘籍"), Ini("列表", {"键1秘籍", "AB", "键1作用", "效果" + added}));
            ASSERT_EQ(t.backend.MessageBoxes().size(), warnings);
            for (const tk::FakeMessageBox& shown : t.backend.MessageBoxes()) {
                EXPECT_EQ(shown.text, kWarning);
                EXPECT_EQ(shown.style, 48u + 4096u);
            }
        }
    }
}

// Bytes as another editor may leave them: UTF-8 text without a byte-order mark, where a
// Chinese character is followed by ASCII or stands last, and a stray 0xFF. None of it is
// GBK that a control could show unchanged.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

std::vector<std::string> OddSlots() {
    const std::string effects[10] = {
        Utf8(u8"无敌 mode"), Utf8(u8"中"), Utf8(u8"金钱 +1000"),   "\xFF",
        Utf8(u8"飞行"),      "plain",      Utf8(u8"全部武器 all"), "",
        Utf8(u8"生命\xFF"),  Utf8(u8"一")};
    std::vector<std::string> keysAndValues;
    for (int d = 0; d < 10; ++d) {
        std::string digit = std::to_string(d);
        keysAndValues.insert(
            keysAndValues.end(),
            {"键" + digit + "秘籍", d == 3 ? std::string("HESOYAM\xFF") : "CODE" + digit,
             "键" + digit + "作用", effects[d]});
    }
    return keysAndValues;
}

TEST_F(SlotEditingTest, RowsAndLibrariesShownKeepEveryByteOfValuesNobodyEdited) {
    const std::string odd = Ini("列表", OddSlots());
    std::vector<std::string> plainSlots;
    for (int d = 0; d < 10; ++d) {
        std::string digit = std::to_string(d);
        plainSlots.insert(plainSlots.end(),
                          {"键" + digit + "秘籍", "P" + digit, "键" + digit + "作用", "普通"});
    }
    const std::string plain = Ini("列表", plainSlots);
    Put("odd.秘籍", odd);
    Put("plain.秘籍", plain);
    Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "odd"}));
    Start();
    EXPECT_EQ(File("odd.秘籍"), odd) << "at start";
    for (int row = 0; row < 10; ++row) {
        Fake().ClickRow(Slots(), row);
        EXPECT_EQ(File("odd.秘籍"), odd) << "after a click on row " << row;
    }
    std::vector<std::string> libraries = LibraryItems();
    auto indexOf = [&](const std::string& name) {
        return static_cast<int>(std::find(libraries.begin(), libraries.end(), name) -
                                libraries.begin());
    };
    Fake().ChooseItem(Control("列表框秘籍库"), indexOf("plain"));
    Fake().ChooseItem(Control("列表框秘籍库"), indexOf("odd"));
    EXPECT_EQ(File("odd.秘籍"), odd) << "after switching away and back";
    EXPECT_EQ(File("plain.秘籍"), plain);
    for (int row : {3, 8}) {
        Fake().ClickRow(Slots(), row);
        EXPECT_EQ(File("odd.秘籍"), odd) << "after a click on row " << row;
    }

    // An edit stores the value as the box shows it, the typed letter added.
    Fake().ClickRow(Slots(), 3);
    Fake().TypeText(CodeBox(), "Z");
    std::string edited = W().编辑框秘籍.Text();
    EXPECT_TRUE(tk::GbkToUtf16(edited).has_value()) << "stored as shown: valid GBK";
    EXPECT_EQ(edited.substr(0, 7) + edited.back(), "HESOYAMZ");
    std::vector<std::string> expected = OddSlots();
    expected[13] = edited;  // 键3秘籍
    EXPECT_EQ(File("odd.秘籍"), Ini("列表", expected));
}

}  // namespace
