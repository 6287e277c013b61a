#include "profile/ini_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "profile/ini_encoding.h"

namespace {

using std::string_literals::operator""s;

struct ReadCase {
    std::string content, section, key;
    std::optional<std::string> value;
};

TEST(IniFindValue, Lookup) {
    const std::string twoSections = "[s]\r\na=1\r\n[s]\r\na=2\r\nb=3\r\n";
    const ReadCase cases[] = {
        {"[s]\r\nk=v\r\n", "s", "k", "v"},
        {"[Sec]\r\nKey=v\r\n", "sEC", "kEY", "v"},
        {"  [ s ]  \r\n\t k \t=  v w \t\r\n", "s", "k", "v w"},
        {"[s]\r\nk=v\r\n", " s ", "\tk ", "v"},
        {twoSections, "s", "a", "1"},              // first matching section
        {twoSections, "s", "b", std::nullopt},     // and only the first
        {"[s]\r\na=1\r\na=2\r\n", "s", "a", "1"},  // first matching key
        {"[s]\r\nk=v\r\n", "t", "k", std::nullopt},
        {"[s]\r\nk=v\r\n", "s", "x", std::nullopt},
        {"[s]\r\n[t]\r\nk=v\r\n", "s", "k", std::nullopt},
        {"k=v\r\n[s]\r\n", "s", "k", std::nullopt},  // before any section
        {"", "s", "k", std::nullopt},
        {"[s]\na=1\nb=2", "s", "b", "2"},              // LF lines, no final line end
        {"[s]\ra=1\rb=2\r", "s", "b", "2"},            // CR lines
        {"[s]\r\n;a=1\r\n", "s", ";a", std::nullopt},  // comment
        {"[s]\r\na=1 ; not a comment\r\n", "s", "a", "1 ; not a comment"},
        {"[s]\r\na=b=c\r\n", "s", "a", "b=c"},
        {"[s]\r\na=\r\n", "s", "a", ""},
        {"[s]\r\na\r\n", "s", "a", std::nullopt},   // no '='
        {"[s\r\na=1\r\n", "s", "a", std::nullopt},  // no closing bracket: not a section
        {"[a]b]\r\nk=v\r\n", "a]b", "k", "v"},      // the last ']' closes
        {"[s] trailing\r\nk=v\r\n", "s", "k", "v"},
        {"[s]\r\na=x\0y\r\n"s, "s", "a", "x\0y"s},
        {"[s]\r\na=1\r\n", "s", "a\0"s, std::nullopt},
        {"[通用选项]\r\n键1秘籍=ABC\r\n", "通用选项", "键1秘籍", "ABC"},
        // Trail bytes that look like ASCII letters are not folded...
        {"[s]\r\n\x81\x41=1\r\n", "s", "\x81\x61", std::nullopt},
        // ...and a trail byte 0x5D is not a closing bracket.
        {"[X\x81\x5D]\r\nk=v\r\n", "X\x81\x5D", "k", "v"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini::FindValue(c.content, c.section, c.key), c.value)
            << "content: " << c.content << " section: " << c.section << " key: " << c.key;
    }
}

TEST(IniFindValue, MatchingQuotesAreStripped) {
    struct Case {
        std::string stored, read;
    };
    const Case cases[] = {
        {"\"x y\"", "x y"},   {"'x y'", "x y"},     {"\"x'", "\"x'"}, {"\"", "\""},   {"\"\"", ""},
        {"\"a\"b\"", "a\"b"}, {" \" x \" ", " x "}, {"'\"'", "\""},   {"x\"", "x\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini::FindValue("[s]\r\nk=" + c.stored + "\r\n", "s", "k"), c.read) << c.stored;
    }
}

TEST(IniFindValue, ValuesAreCutTo10239Bytes) {
    const std::string longValue(12000, 'x');
    EXPECT_EQ(ini::FindValue("[s]\r\nk=" + longValue + "\r\n", "s", "k"), std::string(10239, 'x'));
    EXPECT_EQ(ini::FindValue("[s]\r\nk=" + std::string(10239, 'y'), "s", "k"),
              std::string(10239, 'y'));
    // Quotes go first, then the cut.
    std::string quoted(10241, 'z');
    quoted.front() = quoted.back() = '"';
    EXPECT_EQ(ini::FindValue("[s]\r\nk=" + quoted + "\r\n", "s", "k"), std::string(10239, 'z'));
}

struct WriteCase {
    const char* what;
    std::string content, section, key, value, expected;
};

TEST(IniWithValue, PlacesAndReplacesEntries) {
    const WriteCase cases[] = {
        {"new file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"replace in place", "[s]\r\na=1\r\nb=2\r\n", "s", "a", "9", "[s]\r\na=9\r\nb=2\r\n"},
        {"new key after the section's last entry", "[s]\r\na=1\r\n\r\n; about t\r\n[t]\r\nx=1\r\n",
         "s", "b", "2", "[s]\r\na=1\r\nb=2\r\n\r\n; about t\r\n[t]\r\nx=1\r\n"},
        {"new key in an empty section", "[s]\r\n; note\r\n[t]\r\n", "s", "k", "v",
         "[s]\r\nk=v\r\n; note\r\n[t]\r\n"},
        {"new section at the end, no blank line", "[s]\r\na=1\r\n", "t", "k", "v",
         "[s]\r\na=1\r\n[t]\r\nk=v\r\n"},
        {"new section after trailing blank lines", "[s]\r\na=1\r\n\r\n", "t", "k", "v",
         "[s]\r\na=1\r\n\r\n[t]\r\nk=v\r\n"},
        {"key into the first of two equal sections", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n", "s",
         "b", "3", "[s]\r\na=1\r\nb=3\r\n[t]\r\n[S]\r\nb=2\r\n"},
        {"names match without case; the file keeps its spelling", "[Sec]\r\n  Key = 1\r\n", "sec",
         "KEY", "2", "[Sec]\r\n  Key =2\r\n"},
        {"blanks around written names are not part of them", "", " s ", "\tk ", " v",
         "[s]\r\nk= v\r\n"},
        {"empty value", "[s]\r\na=1\r\n", "s", "a", "", "[s]\r\na=\r\n"},
        {"a value ends at a line break", "", "s", "k", "a\r\n[x]\r\ny=1", "[s]\r\nk=a\r\n"},
        {"entries before any section stay there", "top=1\r\n", "s", "k", "v",
         "top=1\r\n[s]\r\nk=v\r\n"},
        {"Chinese names and values", "[列表]\r\n键0秘籍=A\r\n", "列表", "键0作用", "无敌",
         "[列表]\r\n键0秘籍=A\r\n键0作用=无敌\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini::WithValue(c.content, c.section, c.key, c.value), c.expected) << c.what;
    }
}

TEST(IniWithValue, LinesWithOddOrMissingLineEnds) {
    const WriteCase cases[] = {
        {"last line has no line end: new key", "[s]\r\na=1", "s", "b", "2",
         "[s]\r\na=1\r\nb=2\r\n"},
        {"last line has no line end: new section", "[s]\r\na=1", "t", "k", "v",
         "[s]\r\na=1\r\n[t]\r\nk=v\r\n"},
        {"last line has no line end: replaced", "[s]\r\na=1", "s", "a", "2", "[s]\r\na=2\r\n"},
        {"header without line end", "[s]", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"LF lines not written keep LF", "; c\n[s]\na=1\nb=2\n", "s", "a", "9",
         "; c\n[s]\na=9\r\nb=2\n"},
        {"new key between LF lines", "[s]\na=1\n[t]\n", "s", "b", "2", "[s]\na=1\nb=2\r\n[t]\n"},
        {"CR lines", "[s]\ra=1\r", "s", "b", "2", "[s]\ra=1\rb=2\r\n"},
        {"new section after a CR line end", "[s]\ra=1\r", "t", "k", "v",
         "[s]\ra=1\r[t]\r\nk=v\r\n"},
        {"same value changes nothing at all", "[s]\na = 1\n", "s", "a", "1", "[s]\na = 1\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini::WithValue(c.content, c.section, c.key, c.value), c.expected) << c.what;
    }
}

// Everything the engine did not write survives byte for byte, through several writes.
TEST(IniWithValue, ForeignLinesSurviveEveryWrite) {
    const std::string original =
        "; written by hand\r\n"
        "\r\n"
        "[Other]\n"
        "  spaced  =  kept as is  \r\n"
        "no equals sign here\r"
        "[通用选项]\r\n"
        "版本=1\r\n"
        "bin=\x01\x02\x00\xFF\x80\r\n"s
        "  ; trailing comment\r\n"
        "\r\n"
        "[Last]\r\n"
        "x=1";
    std::string content = ini::WithValue(original, "通用选项", "版本", "2");
    content = ini::WithValue(content, "通用选项", "新键", "值");
    content = ini::WithValue(content, "Last", "y", "2");
    content = ini::WithValue(content, "新节", "k", "v");
    EXPECT_EQ(content,
              "; written by hand\r\n"
              "\r\n"
              "[Other]\n"
              "  spaced  =  kept as is  \r\n"
              "no equals sign here\r"
              "[通用选项]\r\n"
              "版本=2\r\n"
              "bin=\x01\x02\x00\xFF\x80\r\n"s
              "新键=值\r\n"
              "  ; trailing comment\r\n"
              "\r\n"
              "[Last]\r\n"
              "x=1\r\n"
              "y=2\r\n"
              "[新节]\r\n"
              "k=v\r\n");
    EXPECT_EQ(ini::FindValue(content, "other", "SPACED"), "kept as is");
    EXPECT_EQ(ini::FindValue(content, "通用选项", "bin"), "\x01\x02\x00\xFF\x80"s);
}

TEST(IniRoundTrip, WrittenValuesReadBack) {
    const std::string values[] = {
        "",
        "plain",
        "无敌模式",
        "a=b",
        "[not a section]",
        "; not a comment",
        "x\0y"s,
        "\xFF\x80\x81",
        "'inner' quotes",
        std::string(10239, 'q'),
    };
    std::string content;
    int n = 0;
    for (const auto& value : values) {
        std::string key = "键" + std::to_string(n++);
        content = ini::WithValue(content, "节", key, value);
        EXPECT_EQ(ini::FindValue(content, "节", key), value) << key;
    }
    // Writing them all again in reverse changes nothing.
    std::string again = content;
    for (int i = n - 1; i >= 0; --i) {
        again = ini::WithValue(again, "节", "键" + std::to_string(i), values[i]);
    }
    EXPECT_EQ(again, content);
}

TEST(IniBadInput, GarbageReadsWithoutHarmAndWritesKeepIt) {
    std::mt19937 engine(7);
    for (int round = 0; round < 300; ++round) {
        std::string garbage(1 + engine() % 3000, '\0');
        for (char& c : garbage) c = static_cast<char>(engine() % 256);
        (void)ini::FindValue(garbage, "s", "k");

        // A new section goes after everything that was there.
        std::string written = ini::WithValue(garbage, "\xC1\xD0\xB1\xED", "k", "v");
        EXPECT_EQ(ini::FindValue(written, "\xC1\xD0\xB1\xED", "k"), "v");
        ASSERT_EQ(written.substr(0, garbage.size()), garbage);

        // A new key in a section full of garbage: exactly one line is added.
        const std::string content = "[s]\r\n" + garbage;
        const std::string line = "zz\x01=v\r\n";
        written = ini::WithValue(content, "s", "zz\x01", "v");
        EXPECT_EQ(ini::FindValue(written, "s", "zz\x01"), "v");
        size_t at = written.find(line);
        ASSERT_NE(at, std::string::npos);
        std::string without = written.substr(0, at) + written.substr(at + line.size());
        EXPECT_TRUE(without == content || without == content + "\r\n") << round;
    }
}

TEST(IniBadInput, HugeLineAndManySections) {
    const std::string huge(1 << 20, 'x');
    std::string content = "[s]\r\nk=" + huge;
    EXPECT_EQ(ini::FindValue(content, "s", "k"), std::string(10239, 'x'));
    EXPECT_EQ(ini::WithValue(content, "s", "k2", "v"), content + "\r\nk2=v\r\n");

    std::string many;
    for (int i = 0; i < 20000; ++i) {
        many += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
    }
    EXPECT_EQ(ini::FindValue(many, "S19999", "K"), "19999");
    std::string written = ini::WithValue(many, "s10000", "new", "1");
    const std::string anchor = "[s10000]\r\nk=10000\r\n";
    size_t at = many.find(anchor) + anchor.size();
    EXPECT_EQ(written, many.substr(0, at) + "new=1\r\n" + many.substr(at));
}

// Files saved by a text editor as UTF-8 with a byte-order mark. Names and values given and
// returned are GBK (narrow literals here are GBK; u8 literals are the file's UTF-8).

std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

const std::string kBom = "\xEF\xBB\xBF";

std::string Repeat(const std::string& unit, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += unit;
    return text;
}

TEST(IniFileWithBom, ReadsFromTheFirstSectionOn) {
    const std::string manyTong = Repeat(Utf8(u8"通"), 6000);
    const ReadCase cases[] = {
        {kBom + "[s]\r\nk=v\r\n[t]\r\nx=1\r\n", "s", "k", "v"},
        {kBom + "[s]\r\nk=v\r\n[t]\r\nx=1\r\n", "T", "X", "1"},
        {kBom + "  [s]\nk=v", "s", "k", "v"},
        {kBom + Utf8(u8"[列表]\r\n键0秘籍=无敌 金钱\r\n"), "列表", "键0秘籍", "无敌 金钱"},
        {kBom + Utf8(u8"[s]\r\nk=\"通 用\"\r\n"), "s", "k", "通 用"},
        // A UTF-8 byte is never half of a GBK pair: the ']' closes "[中]" and the 'a' after
        // "中" still matches without regard to case.
        {kBom + Utf8(u8"[中]\r\nk=v\r\n"), "中", "k", "v"},
        {kBom + Utf8(u8"[s]\r\n中a=v\r\n"), "s", "中A", "v"},
        // Characters with no GBK spelling read as '?', one per UTF-16 unit.
        {kBom + Utf8(u8"[s]\r\nk=a😀・\u00A0b\r\n"), "s", "k", "a????b"},
        // So does every stretch of bytes that is not UTF-8.
        {kBom + "[s]\r\nk=\xCD\xA8|\xFF|\xE4\xB8"
                "a|\xE0\x80\x80\r\n",
         "s", "k", "?|?|?a|???"},
        // The cut counts GBK bytes: 6000 characters are 18000 bytes of UTF-8.
        {kBom + "[s]\r\nk=" + manyTong + "\r\n", "s", "k", Repeat("通", 6000).substr(0, 10239)},
        {kBom, "s", "k", std::nullopt},
        // A second mark is a character of the first line, which then opens no section.
        {kBom + kBom + "[s]\r\nk=v\r\n", "s", "k", std::nullopt},
        // Without the mark a file is GBK, whatever it holds.
        {Utf8(u8"[列表]\r\n键0秘籍=A\r\n"), "列表", "键0秘籍", std::nullopt},
        {"[s]\r\nk=\xEF\xBB\xBF\r\n", "s", "k", "\xEF\xBB\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini::FindValueInFile(c.content, c.section, c.key), c.value)
            << "content: " << c.content.substr(0, 80) << " section: " << c.section
            << " key: " << c.key;
    }
}

TEST(IniFileWithBom, WritesKeepTheMarkAndAddNoSecondSection) {
    const std::string file = kBom + "[s]\r\nk=v\r\n";
    const WriteCase cases[] = {
        {"new key", file, "s", "k2", "v2", kBom + "[s]\r\nk=v\r\nk2=v2\r\n"},
        {"replaced key", file, "S", "K", "w", kBom + "[s]\r\nk=w\r\n"},
        {"new section", file, "t", "a", "b", kBom + "[s]\r\nk=v\r\n[t]\r\na=b\r\n"},
        {"same value", file, "s", "k", "v", file},
        {"only the mark", kBom, "s", "k", "v", kBom + "[s]\r\nk=v\r\n"},
        {"Chinese names and values become UTF-8", kBom + Utf8(u8"[列表]\r\n键0秘籍=A\r\n"), "列表",
         "键1秘籍", "无敌", kBom + Utf8(u8"[列表]\r\n键0秘籍=A\r\n键1秘籍=无敌\r\n")},
        {"a new Chinese section", file, "通用选项", "声音", "真",
         kBom + "[s]\r\nk=v\r\n" + Utf8(u8"[通用选项]\r\n声音=真\r\n")},
        // GBK lines that an older version appended, not being able to see the first section,
        // stay byte for byte.
        {"lines that are not UTF-8 are kept", kBom + "[s]\r\nk=v\r\n[列表]\r\n键0秘籍=B\r\n", "s",
         "n", "1", kBom + "[s]\r\nk=v\r\nn=1\r\n[列表]\r\n键0秘籍=B\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini::FileWithValue(c.content, c.section, c.key, c.value), c.expected) << c.what;
    }
}

TEST(IniFileWithBom, TextThatIsNotGbkIsNotWrittenIntoIt) {
    const std::string file = kBom + "[s]\r\n";
    EXPECT_EQ(ini::FileWithValue(file, "s", "k", "\xFF"), std::nullopt);
    EXPECT_EQ(ini::FileWithValue(file, "s", "a\x81", "v"), std::nullopt);
    EXPECT_EQ(ini::FileWithValue(file, "\xFF", "k", "v"), std::nullopt);
    // A GBK file takes any bytes.
    EXPECT_EQ(ini::FileWithValue("[s]\r\n", "s", "k", "\xFF"), "[s]\r\nk=\xFF\r\n");
}

}  // namespace
