#include "toolkit/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WildcardMatch, StarQuestionCaseAndDoubleByteCharacters) {
    struct Case {
        std::string pattern, name;
        bool match;
    };
    const Case cases[] = {
        {"*.秘籍", "秘籍库1.秘籍", true},
        {"*.秘籍", "秘籍库1.秘籍.bak", false},
        {"*.秘籍", ".秘籍", true},
        {"*.TXT", "notes.txt", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"?.秘籍", "库.秘籍", true},  // '?' takes a whole double-byte character
        {"??.秘籍", "库.秘籍", false},
        {"*", "anything", true},
        {"*.*", "noext", true},
        {"*.*", "a.b", true},
        {"x.*", "x", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},
        {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"exact.ini", "EXACT.INI", true},
        // Distinct characters whose trail bytes differ only in ASCII case stay distinct.
        {"\x81\x41", "\x81\x61", false},
        {"\x81\x41", "\x81\x41", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
    }
}

}  // namespace
