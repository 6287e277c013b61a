#include "toolkit/encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

TEST(GbkUtf8, ConvertsBothWaysAndRefusesWhatHasNoCounterpart) {
    struct Case {
        std::string gbk, utf8;
    };
    const Case cases[] = {
        {"秘籍库1.秘籍", Utf8(u8"秘籍库1.秘籍")},
        {"\xD5\x5C", Utf8(u8"誠")},  // trail byte 0x5C is no backslash
        {"\x80", Utf8(u8"€")},       // code page 936, not plain GBK
        {"", ""},
        {"plain\\path/x", "plain\\path/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::GbkToUtf8(c.gbk), c.utf8) << c.gbk;
        EXPECT_EQ(tk::Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
    }
    for (const char* bad : {"\xFF", "\xD5", "ab\xD5", "\x81\x20"}) {
        EXPECT_EQ(tk::GbkToUtf8(bad), std::nullopt) << bad;
    }
    for (const std::string& bad :
         {Utf8(u8"😀"), std::string("\xC3"), std::string("\xFF\xFE"), Utf8(u8"\u00E9\U0001F600")}) {
        EXPECT_EQ(tk::Utf8ToGbk(bad), std::nullopt) << bad;
    }
}

TEST(GbkUtf16, ConvertsBothWays) {
    EXPECT_EQ(tk::GbkToUtf16("真假A"), u"真假A");
    EXPECT_EQ(tk::Utf16ToGbk(u"真假A"),
              "\xD5\xE6\xBC\xD9"
              "A");
    EXPECT_EQ(tk::GbkToUtf16("\xFF"), std::nullopt);
    EXPECT_EQ(tk::Utf16ToGbk(std::u16string(1, u'\xD800')), std::nullopt);  // lone surrogate
    EXPECT_EQ(tk::Utf16ToGbk(u"\U0001F600"), std::nullopt);
}

}  // namespace
