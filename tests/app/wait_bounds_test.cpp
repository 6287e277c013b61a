// The hold and pause values the boxes stand for: a ceiling on both waits, negative values and
// text that is not a number as 0, and the text a box shows for what is used.
#include "common/wait_bounds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WaitBoundsTest, HoldAndPauseValuesStayBetweenZeroAndTheCeiling) {
    struct Case {
        const char* text;
        int hold;
        double pause;
        const char* holdShown;
        const char* pauseShown;
    };
    for (Case k : {Case{"300", 300, 300, "300", "300"},
                   Case{"99999999999", kLongestHoldMs, kLongestPauseMs, "5000", "5000"},
                   Case{"5000", 5000, 5000, "5000", "5000"},
                   Case{"5001", 5000, 5000, "5000", "5000"},
                   Case{"-5", 0, 0, "0", "0"},
                   Case{"-99999999999999999999", 0, 0, "0", "0"},
                   Case{"", 0, 0, "", ""},
                   Case{"-", 0, 0, "-", "-"},
                   Case{"abc", 0, 0, "abc", "abc"},
                   Case{"150.9", 150, 150.9, "150.9", "150.9"},
                   Case{"4999.5", 4999, 4999.5, "4999.5", "4999.5"},
                   Case{"5000.5", 5000, 5000, "5000.5", "5000"},
                   Case{"-0.5", 0, 0, "-0.5", "0"},
                   Case{"007", 7, 7, "007", "007"},
                   Case{"1e9", 1, kLongestPauseMs, "1e9", "5000"}}) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(HoldBoundMs(k.text), k.hold);
        EXPECT_EQ(PauseValueMs(k.text), k.pause);
        EXPECT_EQ(UsedHoldText(k.text), k.holdShown);
        EXPECT_EQ(UsedPauseText(k.text), k.pauseShown);
    }
}

TEST(WaitBoundsTest, TheShownTextStandsForTheValueUsed) {
    for (const char* text : {"99999999999", "-5", "5000.5", "-0.5", "12", "abc", "1e9"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(HoldBoundMs(UsedHoldText(text)), HoldBoundMs(text));
        EXPECT_EQ(PauseValueMs(UsedPauseText(text)), PauseValueMs(text));
    }
}

}  // namespace
