// What an edit box tells its user and its handlers beyond its text: the focus leaving it, a
// warning tint with a tooltip, and the refusal of characters GBK cannot hold, on every
// backend, through real input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/contract/contract_layout.h"
#include "tests/contract/edit_box_fixture.h"
#include "toolkit/window.h"

namespace c = contract;

namespace {

std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

class EditFeedbackTest : public EditBoxFixture {
protected:
    void SetUp() override {
        EditBoxFixture::SetUp();
        Edit().OnFocusLost([this] { ++focusLost; });
    }

    void Start(const std::string& text) {
        EditBoxFixture::Start(text);
        focusLost = 0;
    }

    int focusLost = 0;
};

TEST_F(EditFeedbackTest, TheFocusLeavingTheBoxIsReportedOnce) {
    struct Way {
        const char* what;
        std::function<void()> leave;
    };
    tk::Window& w = *window;
    const Way ways[] = {
        {"Tab", [&] { User().PressKey(w, c::kEdit, UserKey::Tab); }},
        {"a click on a check box", [&] { User().Click(w, c::kCheck); }},
        {"a click on a list view row", [&] { User().ClickRow(w, c::kView, 2); }},
        {"typing into another box", [&] { User().TypeChar(w, c::kSecondEdit, 'q'); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Start("AB");
        User().TypeChar(*window, c::kEdit, 'C');
        User().PressKey(*window, c::kEdit, UserKey::Home);
        EXPECT_EQ(focusLost, 0) << "keys in the box keep the focus there";
        way.leave();
        EXPECT_EQ(focusLost, 1);
        EXPECT_NE(User().FocusedControl(*window), c::kEdit);
        EXPECT_EQ(changes, std::vector<std::string>{"ABC"}) << "leaving changes no text";
    }
}

TEST_F(EditFeedbackTest, AWarningTintsTheBoxAndSaysWhyInItsTooltip) {
    Start("x/y");
    EXPECT_FALSE(User().Warning(*window, c::kEdit).tinted) << "a box starts untinted";
    for (const char* tip : {"这个名称不能用作文件名", "已有同名的秘籍库"}) {
        SCOPED_TRACE(tip);
        Edit().SetWarning(tip);
        Backend().ProcessPendingEvents();
        EditWarningSeen seen = User().Warning(*window, c::kEdit);
        EXPECT_TRUE(seen.tinted);
        EXPECT_EQ(seen.tip, tip);
    }
    Edit().SetWarning("");
    Backend().ProcessPendingEvents();
    EditWarningSeen seen = User().Warning(*window, c::kEdit);
    EXPECT_FALSE(seen.tinted);
    EXPECT_EQ(seen.tip, "");
    EXPECT_FALSE(User().Warning(*window, c::kSecondEdit).tinted) << "only the box warned";
    EXPECT_EQ(changes, std::vector<std::string>{}) << "a warning raises no event";
    EXPECT_EQ(Edit().Text(), "x/y");
}

struct NotGbkCase {
    const char* what;
    std::string utf8;
};

TEST_F(EditFeedbackTest, ABoxThatRefusesWhatGbkCannotHoldKeepsItsTextEveryWayIn) {
    int refused = 0;
    Edit().OnNotGbkRefused([&] { ++refused; });
    const NotGbkCase texts[] = {
        {"an emoji", Utf8(u8"ab\U0001F600")},
        {"sharp s", Utf8(u8"\u00DF")},
        {"Korean", Utf8(u8"\uD55C\uAD6D")},
        {"a heart after Chinese", Utf8(u8"\u65E0\u654C\u2764")},
    };
    const InsertWay ways[] = {InsertWay::CtrlV,       InsertWay::ShiftInsert,
                              InsertWay::MenuPaste,   InsertWay::MiddleClick,
                              InsertWay::InputMethod, InsertWay::Drop};
    for (const NotGbkCase& text : texts) {
        for (InsertWay way : ways) {
            SCOPED_TRACE(std::string(text.what) + ", way " + std::to_string(static_cast<int>(way)));
            Start("AB");
            refused = 0;
            if (!User().InsertUtf8(*window, c::kEdit, way, text.utf8)) continue;
            EXPECT_EQ(refused, 1);
            EXPECT_EQ(Edit().Text(), "AB");
            EXPECT_EQ(changes, std::vector<std::string>{});
            // The box is as it was: what follows lands behind its text.
            User().TypeChar(*window, c::kEdit, 'Z');
            EXPECT_EQ(Edit().Text(), "ABZ");
        }
    }
    for (const char8_t* typed : {u8"\U0001F600", u8"\u00DF", u8"\u00F1", u8"\u2764", u8"\uD55C"}) {
        SCOPED_TRACE(Utf8(typed));
        Start("AB");
        refused = 0;
        User().TypeUtf8Char(*window, c::kEdit, Utf8(typed));
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(Edit().Text(), "AB");
        EXPECT_EQ(changes, std::vector<std::string>{});
    }
    // What GBK holds goes in, however it comes.
    Start("AB");
    refused = 0;
    User().InsertUtf8(*window, c::kEdit, InsertWay::InputMethod, Utf8(u8"\u65E0\u654C\u00E9"));
    User().TypeUtf8Char(*window, c::kEdit, Utf8(u8"\u03B1"));
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(Edit().Text(), "AB无敌éα");
}

TEST_F(EditFeedbackTest, WithoutTheRefusalWhatGbkCannotHoldIsShownAndReadAsQuestionMarks) {
    Start("AB");
    User().TypeUtf8Char(*window, c::kEdit, Utf8(u8"\u00DF"));
    EXPECT_EQ(Edit().Text(), "AB?") << "typed, it goes in as '?'";
    User().InsertUtf8(*window, c::kEdit, InsertWay::InputMethod, Utf8(u8"\u2764"));
    EXPECT_EQ(Edit().Text(), "AB??");
    EXPECT_EQ(changes, (std::vector<std::string>{"AB?", "AB??"}));
}

}  // namespace
