// Text that reaches an edit box without being typed is offered to the box's insert handler,
// and text set by code reads back as the bytes it was, on every backend, through real input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/contract/contract_layout.h"
#include "tests/contract/edit_box_fixture.h"
#include "toolkit/encoding.h"
#include "toolkit/window.h"

namespace c = contract;

namespace {

using Texts = std::vector<std::string>;

using TextEntryTest = EditBoxFixture;

struct Way {
    InsertWay way;
    const char* what;
    bool everywhere;  // every backend's edit boxes offer it
};

const Way kWays[] = {
    {InsertWay::CtrlV, "Ctrl+V", true},
    {InsertWay::ShiftInsert, "Shift+Insert", true},
    {InsertWay::MenuPaste, "the Paste item of the box's menu", true},
    {InsertWay::InputMethod, "an input method's commit", true},
    {InsertWay::MiddleClick, "the middle button", false},
    {InsertWay::Drop, "a drop", false},
};

TEST_F(TextEntryTest, TextPutInAnyOtherWayThanTypingIsOfferedWholeToTheInsertHandler) {
    Texts offered;
    bool accept = false;
    Edit().OnTextInserted([&](const std::string& text) {
        offered.push_back(text);
        return accept;
    });
    int ways = 0;
    for (const Way& k : kWays) {
        SCOPED_TRACE(k.what);
        Start("AB");
        offered.clear();
        accept = false;
        if (!User().InsertText(*window, c::kEdit, k.way, "hesoyamx")) {
            EXPECT_FALSE(k.everywhere) << "every backend's edit boxes offer " << k.what;
            continue;
        }
        ++ways;
        EXPECT_EQ(offered, Texts{"hesoyamx"});
        EXPECT_EQ(Edit().Text(), "AB") << "refused: the box keeps its text";
        EXPECT_EQ(changes, Texts{}) << "refused: no text-changed event";

        accept = true;
        User().InsertText(*window, c::kEdit, k.way, "HESOYAM");
        EXPECT_EQ(offered, (Texts{"hesoyamx", "HESOYAM"}));
        EXPECT_EQ(Edit().Text(), "ABHESOYAM");
        EXPECT_EQ(changes, Texts{"ABHESOYAM"});

        // Typed characters passed the character handler already: they are not offered again.
        User().TypeChar(*window, c::kEdit, 'x');
        User().TypeChar(*window, c::kEdit, 8);
        User().TypeChar(*window, c::kEdit, 0xD5E6);  // 真, typed on a key that has it
        EXPECT_EQ(offered, (Texts{"hesoyamx", "HESOYAM"}));
        EXPECT_EQ(changes, (Texts{"ABHESOYAM", "ABHESOYAMx", "ABHESOYAM", "ABHESOYAM真"}));
    }
    EXPECT_GE(ways, 4);
}

TEST_F(TextEntryTest, ARefusedInsertionLeavesTheCaretWhereItWas) {
    Edit().OnTextInserted([](const std::string&) { return false; });
    Start("AB");
    User().PressKey(*window, c::kEdit, UserKey::Home);
    User().InsertText(*window, c::kEdit, InsertWay::ShiftInsert, "xyz");
    EXPECT_EQ(Edit().Text(), "AB");
    User().PressKey(*window, c::kEdit, UserKey::Delete);
    EXPECT_EQ(Edit().Text(), "B") << "Delete takes the character behind the caret";
    EXPECT_EQ(changes, Texts{"B"});
}

TEST_F(TextEntryTest, WhatHappensWhileTheInsertHandlerDecidesIsSettledByItsAnswer) {
    struct Case {
        const char* what;
        bool typeMeanwhile;  // else code sets the text meanwhile
        bool accept;
        const char* text;
        Texts changes;
    };
    const Case cases[] = {
        {"refused, with a letter typed meanwhile", true, false, "AB", {}},
        {"accepted, with a letter typed meanwhile", true, true, "ABxyQ", {"ABxyQ"}},
        {"refused, with a text set by code meanwhile", false, false, "CODE", {"CODE"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Start("AB");
        bool busy = false;
        Edit().OnTextInserted([&](const std::string&) {
            if (busy) return false;  // not asked again while it decides
            busy = true;
            // As while a warning is open: the window stays usable.
            if (k.typeMeanwhile) {
                User().TypeChar(*window, c::kEdit, 'Q');
            } else {
                Edit().SetText("CODE");
            }
            busy = false;
            return k.accept;
        });
        User().InsertText(*window, c::kEdit, InsertWay::CtrlV, "xy");
        Backend().ProcessPendingEvents();
        EXPECT_EQ(Edit().Text(), k.text);
        EXPECT_EQ(changes, k.changes);
    }
}

// ---- Bytes that are not valid GBK ----

bool IsGbk(const std::string& text) {
    return tk::GbkToUtf16(text).has_value();
}

TEST_F(TextEntryTest, TextSetByCodeReadsBackByteForByteUntilTheUserChangesIt) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a stray 0xFF",
         "AB\xFF"
         "C"},
        {"UTF-8 text", "\xE6\x97\xA0\xE6\x95\x8C\xE4\xB8\xAD"},  // 无敌中
        {"a lead byte at the end", "AB\x81"},
        {"a lead byte before a byte that ends no character", "\x81\x20X"},
        {"GBK text", "无敌模式"},
    };
    tk::ListView view = window->View("view");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Edit().SetText(k.bytes);
        EXPECT_TRUE(Edit().Text() == k.bytes) << "the box gave back other bytes";
        view.SetCell(3, 2, k.bytes);
        view.SetCell(4, 1, "OTHER");
        EXPECT_TRUE(view.Cell(3, 2) == k.bytes) << "the cell gave back other bytes";
        EXPECT_EQ(view.Cell(4, 1), "OTHER");

        // An edit stores what the box shows: valid GBK, with the typed letter at the end.
        User().PressKey(*window, c::kEdit, UserKey::End);
        User().TypeChar(*window, c::kEdit, 'Z');
        std::string edited = Edit().Text();
        EXPECT_TRUE(IsGbk(edited)) << "the edited text holds bytes that are no GBK";
        ASSERT_FALSE(edited.empty());
        EXPECT_EQ(edited.back(), 'Z');
        if (IsGbk(k.bytes)) {
            EXPECT_EQ(edited, k.bytes + "Z");
        }
    }
}

}  // namespace
