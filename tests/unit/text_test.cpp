#include "toolkit/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "tests/unit/comma_locale.h"

namespace {

struct NumberText {
    double value;
    const char* text;
};

TEST(NumberToText, FormatsLikePercentPoint13g) {
    const double inf = std::numeric_limits<double>::infinity();
    const NumberText cases[] = {
        {0, "0"},
        {2, "2"},
        {0.5, "0.5"},
        {1.9, "1.9"},
        {-2.5, "-2.5"},
        {1e20, "1e+20"},
        {1e-5, "1e-05"},
        {0.0001, "0.0001"},
        {1.0 / 3, "0.3333333333333"},
        {1234567890123.0, "1234567890123"},
        {12345678901234.0, "1.234567890123e+13"},
        {-0.0, "-0"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(tk::NumberToText(c.value), c.text) << c.value;
}

TEST(NumberToText, MatchesPrintfInTheCLocaleForManyValues) {
    std::mt19937_64 engine(12345);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        double value = mantissa(engine) * std::pow(10.0, exponent(engine));
        if (i % 4 == 0) value = std::round(value);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.13g", value);
        ASSERT_EQ(tk::NumberToText(value), expected);
    }
}

TEST(IntegerToText, Decimal) {
    EXPECT_EQ(tk::IntegerToText(0), "0");
    EXPECT_EQ(tk::IntegerToText(-17), "-17");
    EXPECT_EQ(tk::IntegerToText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(TextToNumber, LongestLeadingDecimalNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    const NumberText cases[] = {
        {2, "2"},         {1.9, "1.9"},     {0, "abc"},    {0, ""},           {3.5, "  3.5x"},
        {-1000, "-1e3"},  {0.5, "+.5"},     {5, "5."},     {0, "."},          {0, "-"},
        {1, "1e"},        {1, "1e+"},       {200, "2E2"},  {0, "0x10"},       {0, "inf"},
        {0, "nan"},       {1, "1,5"},       {12, "12abc"}, {7, "\t7"},        {1.5, "1.5.5"},
        {inf, "1e400"},   {-inf, "-1e400"}, {0, "1e-400"}, {0.25, "0.25e0x"}, {1e-5, "0.00001"},
        {123.0, "00123"},
    };
    for (const auto& c : cases) EXPECT_EQ(tk::TextToNumber(c.text), c.value) << c.text;
}

TEST(TextToNumber, AgreesWithStrtodOnDecimalText) {
    std::mt19937 engine(99);
    const std::string alphabet = "0123456789.e-+";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        int length = 1 + static_cast<int>(engine() % 12);
        for (int j = 0; j < length; ++j) text += alphabet[engine() % alphabet.size()];
        double expected = std::strtod(text.c_str(), nullptr);
        double actual = tk::TextToNumber(text);
        ASSERT_TRUE(actual == expected || (std::isnan(actual) && std::isnan(expected))) << text;
    }
}

TEST(TextToInteger, LeadingIntegerSaturating) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    const Case cases[] = {
        {"42", 42},
        {"-17x", -17},
        {"3.9", 3},
        {"abc", 0},
        {"", 0},
        {" +8", 8},
        {"1e3", 1},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(tk::TextToInteger(c.text), c.value) << c.text;
}

// The decimal point must not follow the process locale: files are shared between machines.
TEST(NumberTextLocale, CommaLocaleChangesNothing) {
    test::CommaDecimalLocale locale;
    ASSERT_EQ(test::CommaDecimalLocale::DecimalPoint(), ",") << "no comma-decimal locale";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%g", 0.5);
    ASSERT_STREQ(printed, "0,5");  // the locale really is in force

    EXPECT_EQ(tk::NumberToText(0.5), "0.5");
    EXPECT_EQ(tk::NumberToText(-1234.25), "-1234.25");
    EXPECT_EQ(tk::TextToNumber("0.5"), 0.5);
    EXPECT_EQ(tk::TextToNumber("0,5"), 0);
}

TEST(TextLeftRight, CountsBytesAndClamps) {
    const std::string text = "ab\xD5\xE6";  // "ab" and one double-byte character
    EXPECT_EQ(tk::TextLength(text), 4);
    EXPECT_EQ(tk::TextLeft(text, 3), "ab\xD5");
    EXPECT_EQ(tk::TextLeft(text, 0), "");
    EXPECT_EQ(tk::TextLeft(text, -1), "");
    EXPECT_EQ(tk::TextLeft(text, 9), text);
    EXPECT_EQ(tk::TextRight(text, 2), "\xD5\xE6");
    EXPECT_EQ(tk::TextRight(text, -3), "");
    EXPECT_EQ(tk::TextRight(text, 4), text);
    EXPECT_EQ(tk::TextRight(text, 5), text);
}

TEST(TextFind, PositionsFromOneNeverInsideADoubleByteCharacter) {
    struct Case {
        std::string text, what;
        int first, last;
    };
    // "\x81\x41" is one character whose trail byte is the letter A.
    const Case cases[] = {
        {"abcabc", "bc", 2, 5},
        {"abcabc", "x", -1, -1},
        {"abc", "", -1, -1},
        {"ab", "abc", -1, -1},
        {"\x81\x41"
         "A",
         "A", 3, 3},
        {"A\x81\x41", "A", 1, 1},
        {"\x81\x41\x81\x41", "\x41\x81", -1, -1},
        {"\x81\x41", "\x81", -1, -1},  // would end inside the character
        {"\xD5\xE6\xBC\xD9\xD5\xE6", "\xD5\xE6", 1, 5},
        {"\xD5\xE6\xBC\xD9", "\xE6\xBC", -1, -1},
        {"x\xD5", "\xD5", 2, 2},  // a lone lead byte at the end is a character of its own
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::FindFirst(c.text, c.what), c.first) << c.text << " / " << c.what;
        EXPECT_EQ(tk::FindLast(c.text, c.what), c.last) << c.text << " / " << c.what;
    }
}

TEST(TextBytes, SignedCodesAndByteEquality) {
    const std::string text =
        "\xD5"
        "A";
    EXPECT_EQ(tk::ByteCode(text, 1), -43);
    EXPECT_EQ(tk::ByteCode(text, 2), 65);
    EXPECT_EQ(tk::ByteCode(text, 0), 0);
    EXPECT_EQ(tk::ByteCode(text, 3), 0);
    EXPECT_TRUE(tk::TextEquals("真", "真"));
    EXPECT_FALSE(tk::TextEquals("a", "A"));
    EXPECT_FALSE(tk::TextEquals(std::string("a\0b", 3), "a"));
}

}  // namespace
