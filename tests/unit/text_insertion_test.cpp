#include "toolkit/text_insertion.h"

#include <gtest/gtest.h>

namespace {

struct Change {
    const char* what;
    std::string before;
    std::string after;
    size_t position;
    std::string removed;
    std::string inserted;
};

TEST(FindInsertion, FindsWhatAChangePutInOnCharacterBoundaries) {
    const Change cases[] = {
        {"appended", "AB", "ABC", 2, "", "C"},
        {"put in front", "AB", "XYAB", 0, "", "XY"},
        {"a selection replaced", "ABCD", "AXYD", 1, "BC", "XY"},
        {"a deletion", "ABC", "AC", 1, "B", ""},
        {"a letter doubled", "AB", "ABB", 2, "", "B"},
        {"a character doubled", "秘A", "秘秘A", 2, "", "秘"},
        {"between two characters", "甲乙", "甲X乙", 2, "", "X"},
        // 0x81 0x41 is one character whose second byte is an "A": it is not an "A" kept.
        {"a letter replaced by a character ending in its byte", "A", "\x81\x41", 0, "A",
         "\x81\x41"},
        {"a character put in front of its own second byte", "A",
         "\x81\x41"
         "A",
         0, "", "\x81\x41"},
        {"nothing changed", "AB", "AB", 2, "", ""},
        {"all replaced", "", "秘籍", 0, "", "秘籍"},
    };
    for (const Change& k : cases) {
        tk::TextInsertion change = tk::FindInsertion(k.before, k.after);
        EXPECT_EQ(change.position, k.position) << k.what;
        EXPECT_EQ(change.removed, k.removed) << k.what;
        EXPECT_EQ(change.inserted, k.inserted) << k.what;
    }
}

}  // namespace
