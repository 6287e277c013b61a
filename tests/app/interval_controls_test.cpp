// The pacing controls: the mode box enables the pause boxes, the spinner buttons step by 100
// and reset values below 1, and every change of an option is saved.
#include "typing/interval_controls.h"

#include <memory>

#include "tests/app/program_fixture.h"

namespace {

class IntervalControlsTest : public ProgramTest {
protected:
    void SetUp() override {
        Start();
        Fake().ChooseItem(Control("组合框秘籍间歇"), 1);  // both pause boxes enabled
    }
    // The stored value of a key of the settings file.
    std::string Stored(const std::string& key) {
        std::string text = Settings();
        size_t at = text.find("\r\n" + key + "=");
        if (at == std::string::npos) return "<none>";
        at += key.size() + 3;
        return text.substr(at, text.find("\r\n", at) - at);
    }
};

TEST_F(IntervalControlsTest, ModeEnablesThePauseBoxesAndSaves) {
    struct Case {
        int mode;
        bool startDisabled, endDisabled;
    };
    for (Case k : {Case{2, false, true}, Case{0, true, true}, Case{1, false, false}}) {
        SCOPED_TRACE(k.mode);
        Fake().ChooseItem(Control("组合框秘籍间歇"), k.mode);
        EXPECT_EQ(W().编辑框起始.Disabled(), k.startDisabled);
        EXPECT_EQ(W().编辑框终止.Disabled(), k.endDisabled);
        EXPECT_EQ(Stored("每个字母间歇"), std::to_string(k.mode));
    }
}

TEST_F(IntervalControlsTest, SpinnerStepsAndResets) {
    struct Case {
        const char* box;
        const char* before;
        std::vector<int> presses;
        const char* after;
        int saves;  // writes of the box's text, each raising its saving change handler
    };
    for (Case k :
         {Case{"编辑框起始", "100", {-1}, "100", 2}, Case{"编辑框起始", "150", {-1}, "50", 1},
          Case{"编辑框终止", "300", {-1, -1, -1}, "200", 4},
          Case{"编辑框终止", "1", {-1}, "200", 2}, Case{"编辑框起始", "0.5", {1}, "100.5", 1},
          Case{"编辑框起始", "abc", {1}, "100", 1}, Case{"编辑框终止", "abc", {-1}, "200", 2},
          Case{"编辑框起始", "1.5", {-1}, "100", 2}, Case{"编辑框终止", "-5", {1}, "95", 1}}) {
        SCOPED_TRACE(std::string(k.box) + " " + k.before);
        tk::EditBox box = W().Window().Edit(k.box);
        box.SetText(k.before);
        // Counts in place of the saving handler, which SpinnerSavesTheSteppedValue checks. The
        // handler stays on the box after this round, so it owns its counter.
        auto changes = std::make_shared<int>(0);
        box.OnTextChanged([changes] { ++*changes; });
        for (int press : k.presses) Fake().PressSpin(Control(k.box), press);
        EXPECT_EQ(box.Text(), k.after);
        EXPECT_EQ(*changes, k.saves);
    }
}

TEST_F(IntervalControlsTest, SpinnerSavesTheSteppedValue) {
    Fake().PressSpin(Control("编辑框终止"), 1);
    EXPECT_EQ(Stored("终止值"), "400");
    Fake().PressSpin(Control("编辑框起始"), -1);
    EXPECT_EQ(Stored("起始值"), "100");
}

TEST_F(IntervalControlsTest, AnyButtonOtherThanUpStepsDown) {
    W().编辑框起始.SetText("500");
    OnStartSpin(app->Context(), 2);
    EXPECT_EQ(W().编辑框起始.Text(), "400");
    OnEndSpin(app->Context(), 0);
    EXPECT_EQ(W().编辑框终止.Text(), "200");
}

TEST_F(IntervalControlsTest, HoldSpinnersStepAndSave) {
    Fake().PressSpin(Control("编辑框按下"), 1);
    EXPECT_EQ(W().编辑框按下.Text(), "200");
    EXPECT_EQ(Stored("按下放开间歇"), "200");
    Fake().PressSpin(Control("编辑框放开"), -1);
    Fake().PressSpin(Control("编辑框放开"), -1);
    EXPECT_EQ(Stored("按下放开上限"), "100");
    Fake().PressSpin(Control("编辑框放开"), -1);
    EXPECT_EQ(W().编辑框放开.Text(), "300") << "300, 200, 100, then 0 is reset";
    EXPECT_EQ(Stored("按下放开上限"), "300");
}

TEST_F(IntervalControlsTest, NothingIsSavedWhileBusy) {
    app->Context().BusyFlag = 1;
    const std::string before = Settings();
    Fake().Click(Control("选择框执行时发声"));
    Fake().ChooseItem(Control("组合框秘籍间歇"), 2);
    Fake().PressSpin(Control("编辑框起始"), 1);
    EXPECT_EQ(Settings(), before);
    EXPECT_TRUE(W().编辑框终止.Disabled()) << "the controls still change";
    app->Context().BusyFlag = 0;
    Fake().Click(Control("选择框启用"));
    EXPECT_EQ(Stored("起始值"), "200");
    EXPECT_EQ(Stored("每个字母间歇"), "2");
}

}  // namespace
