// Narrow literals must be compiled to GBK bytes: files and keys written on one build must be
// byte-identical to those of the other.
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GbkLiterals, ChineseLiteralsAreGbkBytes) {
    EXPECT_EQ(std::string("真"), "\xD5\xE6");
    EXPECT_EQ(std::string("假"), "\xBC\xD9");
    EXPECT_EQ(std::string("秘籍"), "\xC3\xD8\xBC\xAE");
    EXPECT_EQ(std::string("通用选项"), "\xCD\xA8\xD3\xC3\xD1\xA1\xCF\xEE");
}

// The compiler's character set is GB18030, which would give a character outside GBK four
// bytes instead of failing: the symbols the windows show must be plain two-byte GBK.
TEST(GbkLiterals, SymbolsShownInWindowsAreTwoByteGbk) {
    struct Case {
        const char* literal;
        const char* gbk;
    };
    for (Case k : {Case{"＋", "\xA3\xAB"}, Case{"－", "\xA3\xAD"}, Case{"×", "\xA1\xC1"},
                   Case{"—", "\xA1\xAA"}, Case{"：", "\xA3\xBA"}, Case{"■", "\xA1\xF6"},
                   Case{"“", "\xA1\xB0"}, Case{"·", "\xA1\xA4"}}) {
        EXPECT_EQ(std::string(k.literal), k.gbk);
    }
}

}  // namespace
