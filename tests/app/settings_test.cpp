// The general options: loading them into the controls, saving all seven at every change, the
// release box's own key, and the last library's name.
#include <functional>

#include "tests/app/program_fixture.h"

namespace {

const std::vector<std::string> kFreshOptions = {
    "启用发生器", "真",           "执行时发声", "真",     "小键盘", "真",     "每个字母间歇",
    "0",          "按下放开间歇", "100",        "起始值", "100",    "终止值", "300"};

// The seven keys and values of a fresh start with some values changed.
std::vector<std::string> OptionsWithList(std::vector<std::string> changes) {
    std::vector<std::string> options = kFreshOptions;
    for (size_t i = 0; i + 1 < changes.size(); i += 2) {
        for (size_t k = 0; k < options.size(); k += 2) {
            if (options[k] == changes[i]) options[k + 1] = changes[i + 1];
        }
    }
    return options;
}

std::string OptionsWith(std::vector<std::string> changes) {
    return Ini("通用选项", OptionsWithList(std::move(changes)));
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SettingsTest : public ProgramTest {
protected:
    // Replaces a box's text as a player does: Backspace until it is empty, then the digits.
    void Retype(const char* box, const std::string& text) {
        while (!W().Window().Edit(box).Text().empty()) Fake().TypeChar(Control(box), 8);
        Fake().TypeText(Control(box), text);
    }
};

TEST_F(SettingsTest, FirstStartWritesTheSevenDefaultsAndCreatesTheDefaultLibrary) {
    Start();
    EXPECT_EQ(Settings(), Ini("通用选项", kFreshOptions));
    EXPECT_EQ(File("秘籍库1.秘籍"), "");
    EXPECT_TRUE(W().选择框启用.Checked());
    EXPECT_TRUE(W().选择框执行时发声.Checked());
    EXPECT_TRUE(W().选择框小键盘.Checked());
    EXPECT_EQ(W().组合框秘籍间歇.Selected(), 0);
    EXPECT_EQ(W().编辑框按下.Text(), "100");
    EXPECT_EQ(W().编辑框起始.Text(), "100");
    EXPECT_EQ(W().编辑框终止.Text(), "300");
    EXPECT_EQ(W().编辑框放开.Text(), "300");
    EXPECT_TRUE(W().编辑框起始.Disabled());
    EXPECT_TRUE(W().编辑框终止.Disabled());
}

TEST_F(SettingsTest, StoredIntervalModeSelectsAnItemAndTheNextSaveWritesTheIndex) {
    struct Case {
        const char* stored;
        int selected;
        const char* saved;
        bool startDisabled, endDisabled;
    };
    for (Case k : {Case{"2", 2, "2", false, true}, Case{"1.9", 1, "1", false, false},
                   Case{"7", 2, "2", false, true}, Case{"-3", -1, "-1", false, false},
                   Case{"-0.5", 0, "0", true, true}, Case{"abc", 0, "0", true, true},
                   Case{"1e300", 2, "2", false, true}}) {
        SCOPED_TRACE(k.stored);
        ProgramHarness t;
        t.Put("青梧键匣.ini", Ini("通用选项", {"每个字母间歇", k.stored}));
        t.Start();
        MainWindow& w = t.W();
        EXPECT_EQ(w.组合框秘籍间歇.Selected(), k.selected);
        EXPECT_EQ(w.编辑框起始.Disabled(), k.startDisabled);
        EXPECT_EQ(w.编辑框终止.Disabled(), k.endDisabled);
        // The stored key keeps its place; the other six are appended after it.
        std::vector<std::string> expected = {"每个字母间歇", k.saved};
        for (size_t i = 0; i < kFreshOptions.size(); i += 2) {
            if (kFreshOptions[i] == "每个字母间歇") continue;
            expected.push_back(kFreshOptions[i]);
            expected.push_back(kFreshOptions[i + 1]);
        }
        EXPECT_EQ(t.Settings(), Ini("通用选项", expected));
    }
}

TEST_F(SettingsTest, OnlyTheTextTrueReadsAsTicked) {
    for (const char* stored : {"假", "false", "1", "true", "", "真 ", "TRUE"}) {
        SCOPED_TRACE(stored);
        ProgramHarness t;
        t.Put("青梧键匣.ini",
              Ini("通用选项", {"启用发生器", stored, "执行时发声", stored, "小键盘", "真"}));
        t.Start();
        // "真 " reads as "真": the profile trims blanks around values.
        bool ticked = std::string(stored) == "真 ";
        EXPECT_EQ(t.W().选择框启用.Checked(), ticked);
        EXPECT_EQ(t.W().选择框执行时发声.Checked(), ticked);
        EXPECT_TRUE(t.W().选择框小键盘.Checked());
    }
}

TEST_F(SettingsTest, BoxTextsAreShownAndStoredUnvalidatedAndLoadingSavesNothingMidway) {
    // Were the start box's change handler to save while loading, it would overwrite the
    // stored end value with the box's initial "300" before that value is read.
    Put("青梧键匣.ini", OptionsWith({"按下放开间歇", "x1", "起始值", "abc", "终止值", "500"}));
    Start();
    EXPECT_EQ(W().编辑框按下.Text(), "x1");
    EXPECT_EQ(W().编辑框起始.Text(), "abc");
    EXPECT_EQ(W().编辑框终止.Text(), "500");
    EXPECT_EQ(W().编辑框放开.Text(), "300") << "no stored upper hold bound: the box keeps its own";
    EXPECT_EQ(Settings(), OptionsWith({"按下放开间歇", "x1", "起始值", "abc", "终止值", "500"}));
}

TEST_F(SettingsTest, ThePressBoxSavesAllSevenAtEveryChange) {
    Start();
    Retype("编辑框按下", "250");
    EXPECT_EQ(Settings(), OptionsWith({"按下放开间歇", "250"}));
    Fake().PressSpin(Control("编辑框按下"), 1);
    EXPECT_EQ(Settings(), OptionsWith({"按下放开间歇", "350"}));
}

TEST_F(SettingsTest, TheReleaseBoxAddsAKeyOfItsOwnOnceChanged) {
    Start();
    Retype("编辑框放开", "800");
    EXPECT_EQ(Settings(),
              Ini("通用选项", kFreshOptions + std::vector<std::string>{"按下放开上限", "800"}));
    Fake().PressSpin(Control("编辑框放开"), -1);
    Fake().Click(Control("选择框执行时发声"));
    EXPECT_EQ(Settings(), Ini("通用选项", OptionsWithList({"执行时发声", "假"}) +
                                              std::vector<std::string>{"按下放开上限", "700"}));
}

TEST_F(SettingsTest, BothHoldBoundsSurviveARestart) {
    Start();
    Retype("编辑框按下", "500");
    Retype("编辑框放开", "800");
    const std::string saved = Settings();
    app->EndProgram();
    EXPECT_EQ(app->Run(), 0);
    app.reset();

    tk::FakeBackend laterBackend;
    Application later(laterBackend, runDir);
    later.Start();
    EXPECT_EQ(later.Main().编辑框按下.Text(), "500");
    EXPECT_EQ(later.Main().编辑框放开.Text(), "800");
    // The default library made by the first start is found and selected this time.
    EXPECT_EQ(Settings(), saved + "上次秘籍=秘籍库1\r\n");
}

TEST_F(SettingsTest, AFileWithoutTheReleaseKeyLoadsAsBeforeAndLoadingDoesNotAddIt) {
    Put("青梧键匣.ini", OptionsWith({"按下放开间歇", "150"}));
    Start();
    EXPECT_EQ(W().编辑框放开.Text(), "300");
    EXPECT_EQ(Settings(), OptionsWith({"按下放开间歇", "150"}));
    Fake().Click(Control("选择框小键盘"));
    EXPECT_EQ(Settings(), OptionsWith({"按下放开间歇", "150", "小键盘", "假"}))
        << "a stored value only shown is no change";
}

// While a code is typed nothing is written; what changed meanwhile reaches the file with the
// next save.
TEST_F(SettingsTest, HoldChangesWhileBusyReachTheFileWithTheNextSave) {
    Start();
    const std::string before = Settings();
    app->Context().BusyFlag = 1;
    Retype("编辑框按下", "40");
    Retype("编辑框放开", "90");
    EXPECT_EQ(Settings(), before);
    app->Context().BusyFlag = 0;
    Fake().Click(Control("选择框执行时发声"));
    EXPECT_EQ(Settings(),
              Ini("通用选项", OptionsWithList({"执行时发声", "假", "按下放开间歇", "40"}) +
                                  std::vector<std::string>{"按下放开上限", "90"}));
}

TEST_F(SettingsTest, EveryOptionControlSavesAllSevenKeys) {
    Start();
    struct Step {
        std::function<void()> act;
        std::vector<std::string> changes;
    };
    std::vector<Step> steps = {
        {[&] { Fake().Click(Control("选择框启用")); }, {"启用发生器", "假"}},
        {[&] { Fake().Click(Control("选择框小键盘")); }, {"启用发生器", "假", "小键盘", "假"}},
        {[&] { Fake().ChooseItem(Control("组合框秘籍间歇"), 1); },
         {"启用发生器", "假", "小键盘", "假", "每个字母间歇", "1"}},
        {[&] { Fake().TypeText(Control("编辑框起始"), "5"); },
         {"启用发生器", "假", "小键盘", "假", "每个字母间歇", "1", "起始值", "1005"}},
        {[&] { Fake().PressSpin(Control("编辑框终止"), -1); },
         {"启用发生器", "假", "小键盘", "假", "每个字母间歇", "1", "起始值", "1005", "终止值",
          "200"}},
        {[&] { Fake().TypeText(Control("编辑框按下"), "5"); },
         {"启用发生器", "假", "小键盘", "假", "每个字母间歇", "1", "起始值", "1005", "终止值",
          "200", "按下放开间歇", "1005"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].act();
        EXPECT_EQ(Settings(), OptionsWith(steps[i].changes));
    }
}

TEST_F(SettingsTest, SelectingALibraryAtStartWritesItsNameFirstInANewFile) {
    Put("秘籍库1.秘籍", "");
    Start();
    std::vector<std::string> expected = {"上次秘籍", "秘籍库1"};
    expected.insert(expected.end(), kFreshOptions.begin(), kFreshOptions.end());
    EXPECT_EQ(Settings(), Ini("通用选项", expected));
}

}  // namespace
