// One script per rule or corner of the profile format. Files written only by the scripts
// must come out byte for byte as Wine writes them; presets with blank lines, LF line ends or
// padded lines are compared the way Wine rewrites them (see wine_differences.h). Presets that
// start with a UTF-8 byte-order mark are the files a text editor saves; the scripts still
// read and write GBK text.

#include <string>
#include <utility>
#include <vector>

#include "tests/oracle/profile_script.h"

namespace differential {

namespace {

std::string Repeat(const std::string& unit, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += unit;
    return text;
}

const std::string kBom = "\xEF\xBB\xBF";

// UTF-8 bytes of a literal; plain literals here are GBK.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

std::vector<Script> Utf8FileScripts() {
    const std::string longValues = "[s]\r\nk=" + Repeat(Utf8(u8"通"), 6000) +
                                   "\r\na=" + Repeat("a", 12000) + "\r\nm=x" +
                                   Repeat(Utf8(u8"通"), 6000) + "\r\n";
    return {
        {"utf8_file_reads_from_its_first_section",
         {{"bom.ini", kBom + "[s]\r\nk=v\r\n[t]\r\nx=1\r\n"}},
         {Open("bom.ini"), Section("s"), Read("k", "d"), Read("x", "d"), Section("T"),
          Read("X", "d"), Section("  s "), Read(" K", "d")}},
        {"utf8_file_new_key_replaced_key_new_section",
         {{"bom.ini", kBom + "[s]\r\nk=v\r\n[t]\r\nx=1\r\n"}},
         {Open("bom.ini"), Section("s"), Write("k2", "v2"), Write("K", "w"), Write("k", "w"),
          Section("t"), Write("y", "2"), Section("u"), Write("z", "3"), Read("z", "d"),
          Section("s"), Read("k", "d"), Read("k2", "d")}},
        {"utf8_file_chinese_names_and_values",
         {{"library.ini", kBom + Utf8(u8"[列表]\r\n键0秘籍=HESOYAM\r\n键0作用=\"无敌 模式\"\r\n")}},
         {Open("library.ini"), Section("列表"), Read("键0秘籍", "d"), Read("键0作用", "d"),
          Write("键1秘籍", "金钱"), Write("键0作用", "生命 魔法"), Read("键0作用", "d"),
          Section("通用选项"), Write("声音", "真"), Read("声音", "假"), Section("列表"),
          Read("键1秘籍", "d")}},
        {"utf8_file_with_only_the_mark",
         {{"bom.ini", kBom}},
         {Open("bom.ini"), Section("s"), Read("k", "d"), Write("k", "v"), Read("k", "d"),
          Write("键", "值")}},
        // Characters with no GBK spelling and no look-alike read as '?'.
        {"utf8_file_characters_without_gbk_spelling",
         {{"bom.ini", kBom + Utf8(u8"[s]\r\nemoji=a😀b\r\ndot=・\r\nspace=x\u00A0y\r\n"
                                  u8"middle=·\r\nmixed=金😀钱\r\n")}},
         {Open("bom.ini"), Section("s"), Read("emoji", "d"), Read("dot", "d"), Read("space", "d"),
          Read("middle", "d"), Read("mixed", "d"), Write("new", "1"), Read("emoji", "d")}},
        {"utf8_file_with_lf_blank_and_padded_lines",
         {{"bom.ini", kBom + Utf8(u8"; note\n\n  [ 通用 ]  \n  k =  v  \n\n[t]\nx=y\n")}},
         {Open("bom.ini"), Section("通用"), Read("k", "d"), Write("n", "1"), Section("t"),
          Write("x", "2"), Section("u"), Write("w", "3"), Read("w", "d")}},
        // GBK lines that an older version appended, not seeing the first section.
        {"utf8_file_with_gbk_lines_appended",
         {{"bom.ini", kBom + Utf8(u8"[列表]\r\n键0秘籍=A\r\n") + "[列表]\r\n键0秘籍=B\r\n"}},
         {Open("bom.ini"), Section("列表"), Read("键0秘籍", "d"), Write("键1秘籍", "C"),
          Read("键1秘籍", "d"), Read("键0秘籍", "d")}},
        {"utf8_file_long_values",
         {{"bom.ini", kBom + longValues}},
         {Open("bom.ini"), Section("s"), Read("k", "d"), Read("a", "d"), Read("m", "d"),
          Write("k", "short"), Read("k", "d"), Write("g", Repeat("通", 6000)), Read("g", "d")}},
    };
}

Script ManySectionsAndKeys() {
    Script script{"many_sections_and_keys", {}, {Open("many.ini")}};
    for (int round = 0; round < 2; ++round) {
        for (int s = 0; s < 12; ++s) {
            script.steps.push_back(Section("section" + std::to_string(s)));
            for (int k = round * 4; k < round * 4 + 4; ++k) {
                script.steps.push_back(
                    Write("key" + std::to_string(k), std::to_string(s * 100 + k + round)));
            }
        }
    }
    for (int s = 11; s >= 0; s -= 3) {
        script.steps.push_back(Section("SECTION" + std::to_string(s)));
        script.steps.push_back(Write("KEY2", "rewritten"));
        for (int k = 0; k < 9; k += 2) script.steps.push_back(Read("key" + std::to_string(k), "-"));
    }
    return script;
}

}  // namespace

std::vector<Script> HandWrittenScripts() {
    const std::string a12000 = Repeat("a", 12000);
    const std::string gbk12000 = Repeat("通用", 3000);
    std::vector<Script> scripts = {
        {"new_file_gets_section_header_first",
         {},
         {Open("new.ini"), Section("s"), Write("k", "v"), Read("k", "d"), Write("k2", "v2"),
          Read("k2", "d")}},
        {"new_sections_are_appended_at_the_end",
         {},
         {Open("a.ini"), Section("first"), Write("k1", "1"), Section("second"), Write("k2", "2"),
          Section("third"), Write("k3", "3"), Section("first"), Read("k1", "d"), Read("k2", "d"),
          Section("second"), Read("k2", "d"), Section("third"), Read("k3", "d")}},
        {"new_keys_go_to_the_end_of_their_section",
         {},
         {Open("a.ini"), Section("a"), Write("k1", "1"), Section("b"), Write("k1", "2"),
          Section("a"), Write("k2", "3"), Section("b"), Write("k2", "4"), Section("a"),
          Write("k3", "5"), Read("k3", "d"), Section("b"), Read("k1", "d")}},
        {"existing_keys_are_replaced_in_place",
         {},
         {Open("a.ini"), Section("s"), Write("k1", "one"), Write("k2", "two"), Write("k3", "three"),
          Write("k2", "a longer value than before"), Read("k2", "d"), Write("k1", "1"),
          Write("k3", ""), Read("k3", "d"), Write("k2", "two"), Write("k2", "two"),
          Read("k1", "d")}},
        {"names_match_without_regard_to_ascii_case",
         {},
         {Open("a.ini"), Section("Options"), Write("Speed", "1"), Section("OPTIONS"),
          Write("SPEED", "2"), Read("speed", "d"), Section("options"), Read("sPeEd", "d"),
          Write("NewKey", "3"), Section("oPTIONs"), Read("NEWKEY", "d")}},
        {"wide_letters_keep_their_case",
         {},
         {Open("a.ini"), Section("Ａｂ"), Write("ΑΒ", "x"), Read("αβ", "d"), Section("ａＢ"),
          Read("ΑΒ", "d"), Write("ΑΒ", "y"), Section("Ａｂ"), Read("ΑΒ", "d")}},
        // Trail bytes of double-byte characters look like ASCII letters and brackets.
        {"double_byte_characters_are_compared_whole",
         {},
         {Open("a.ini"), Section("s"), Write("丄", "A"), Read("乤", "d"), Write("乤", "B"),
          Read("丄", "d"), Read("乤", "d"), Section("乚"), Write("隱", "1"), Write("乗", "2"),
          Read("隱", "d"), Read("乗", "d"), Section("乚乕"), Write("乕", "3"), Section("乚"),
          Read("乕", "d"), Section("乚乕"), Read("乕", "d")}},
        {"blanks_around_names_are_ignored_on_read",
         {},
         {Open("a.ini"), Section("s"), Write("key", "v"), Write("my key", "w"),
          Read("  key  ", "d"), Read("key\t", "d"), Read(" my key ", "d"), Read("mykey", "d"),
          Section("  s  "), Read("key", "d"), Section("s\t"), Read("key", "d")}},
        {"blanks_around_written_names_and_values",
         {},
         {Open("a.ini"), Section(" s "), Write("  k  ", "  v  "), Read("k", "d"), Section("s"),
          Write("k", "w"), Read("k", "d"), Write("t", "\tx\t"), Read("t", "d"),
          Write("q", " \" x \" "), Read("q", "d")}},
        {"first_section_and_first_key_win",
         {{"dup.ini", "[s]\r\nk=1\r\ndup=a\r\ndup=b\r\n[S]\r\nk=2\r\nonly=3\r\n[u]\r\nz=0\r\n"}},
         {Open("dup.ini"), Section("s"), Read("k", "d"), Read("dup", "d"), Read("only", "d"),
          Write("dup", "9"), Read("dup", "d"), Write("new", "n"), Section("u"), Write("z", "1"),
          Read("z", "d")}},
        {"matching_quotes_are_stripped_on_read",
         {},
         {Open("q.ini"),         Section("s"),         Write("a", "\"x y\""),
          Write("b", "'x y'"),   Write("c", "\"x y'"), Write("d", "\""),
          Write("e", "\"\""),    Write("f", "'"),      Write("g", "''"),
          Write("h", "\" x \""), Write("i", "a\"b\""), Write("j", "\"a\"b\""),
          Write("k", "x\"y"),    Write("l", "\"真\""), Read("a", "d"),
          Read("b", "d"),        Read("c", "d"),       Read("d", "d"),
          Read("e", "d"),        Read("f", "d"),       Read("g", "d"),
          Read("h", "d"),        Read("i", "d"),       Read("j", "d"),
          Read("k", "d"),        Read("l", "d")}},
        {"long_values_are_cut_to_10239_bytes",
         {},
         {Open("long.ini"), Section("s"), Write("a12000", a12000), Read("a12000", "d"),
          Write("a10239", Repeat("b", 10239)), Read("a10239", "d"),
          Write("a10240", Repeat("c", 10240)), Read("a10240", "d"), Write("gbk", gbk12000),
          Read("gbk", "d"), Write("oddgbk", "a" + gbk12000), Read("oddgbk", "d"),
          Write("quoted", "\"" + a12000 + "\""), Read("quoted", "d"), Write("a12000", "short"),
          Read("a12000", "d")}},
        {"empty_values",
         {},
         {Open("e.ini"), Section("s"), Write("k", ""), Read("k", "d"), Write("k", "x"),
          Read("k", "d"), Write("k", ""), Read("k", "d"), Write("after", "1")}},
        {"missing_file_section_or_key_gives_the_default",
         {},
         {Open("none.ini"), Section("s"), Read("k", "默认"), Open("a.ini"), Write("k", "v"),
          Read("other", "default text"), Section("missing"), Read("k", "d"), Open("nodir/x.ini"),
          Write("k", "v"), Read("k", "d")}},
        {"trailing_blanks_of_a_default_are_dropped",
         {},
         {Open("a.ini"), Section("s"), Write("k", "v"), Read("missing", "d  "),
          Read("missing", "two words "), Read("missing", " lead"), Open("none.ini"),
          Read("k", "x ")}},
        {"leading_control_bytes_are_stripped_before_a_read",
         {},
         {Open("a.ini"), Section("s"), Write("key", "v"), OpenWithPrefix("\x01\x1f \t", "a.ini"),
          Section("\x02 s"), Read("\x03\x20key", "d"),
          Read("\x1f\x0b"
               "key",
               "d"),
          Section("\x7fs"), Read("key", "d")}},
        {"empty_or_blank_names_on_read",
         {},
         {Open("a.ini"), Section("s"), Write("k", "v"), Read("", "d"), Read("   ", "d"),
          Read("\x01\x02", "d"), Section(""), Read("k", "d"), Section(" \t"), Read("k", "d"),
          OpenBare(""), Section("s"), Read("k", "d"), OpenBare("  "), Read("k", "d")}},
        {"gbk_file_name",
         {},
         {Open("秘籍库1.秘籍"), Section("列表"), Write("键0秘籍", "HESOYAM"),
          Read("键0秘籍", "d")}},
        {"gbk_sections_keys_and_values",
         {},
         {Open("settings.ini"), Section("通用选项"), Write("键0秘籍", "真"), Write("键1秘籍", "假"),
          Write("名称", "无敌模式 生命 金钱"), Read("键0秘籍", "d"), Read("键1秘籍", "d"),
          Read("名称", "d"), Section("库"), Write("键0秘籍", "显示所有秘籍"), Section("通用选项"),
          Write("键0秘籍", "假"), Read("键0秘籍", "d")}},
        {"section_change_keeps_the_last_opened_file",
         {},
         {Open("first.ini"), Section("s"), Write("k", "1"), Open("second.ini"), Write("k", "2"),
          Section("t"), Write("k", "3"), Read("k", "d"), Open("first.ini"), Read("k", "d"),
          Section("s"), Read("k", "d")}},
        {"values_with_separators",
         {},
         {Open("a.ini"), Section("s"), Write("eq", "a=b=c"), Write("br", "[x]"),
          Write("semi", ";not a comment"), Write("hash", "#x"), Write("bs", "c:\\dir\\f"),
          Read("eq", "d"), Read("br", "d"), Read("semi", "d"), Read("hash", "d"), Read("bs", "d")}},
        {"preset_with_comments_and_blank_lines",
         {{"c.ini", "; head\r\n\r\n[s]\r\n; c\r\nk=v\r\n\r\n\r\n[t]\r\nx=y\r\n\r\n"}},
         {Open("c.ini"), Section("s"), Read("k", "d"), Write("n", "1"), Section("t"),
          Write("x", "2"), Write("z", "3"), Section("u"), Write("w", "4"), Read("w", "d")}},
        {"preset_with_lf_line_ends",
         {{"lf.ini", "[s]\nk=v\n[t]\nx=y\n"}},
         {Open("lf.ini"), Section("s"), Read("k", "d"), Write("k", "2"), Write("n", "3"),
          Section("t"), Read("x", "d"), Write("y", "4"), Section("new"), Write("a", "b")}},
        {"preset_with_comment_between_keys",
         {{"c.ini", "; top\r\n[s]\r\na=1\r\n; note\r\nb=2\r\n[t]\r\nc=3\r\n"}},
         {Open("c.ini"), Section("s"), Write("a", "one"), Write("d", "4"), Read("b", "d"),
          Section("t"), Write("e", "5"), Read("c", "d")}},
        {"preset_without_final_line_end",
         {{"n.ini", "[s]\r\nk=1"}},
         {Open("n.ini"), Section("s"), Read("k", "d"), Write("k2", "2"), Read("k", "d"),
          Read("k2", "d")}},
        {"preset_with_padded_lines",
         {{"p.ini", "  [ s ]  \r\n  k  =  v  w  \r\n g = \"q\" \r\n"}},
         {Open("p.ini"), Section("s"), Read("k", "d"), Read("g", "d"), Write("a", "1"),
          Write("k", "2"), Read("k", "d")}},
        {"entries_before_the_first_section",
         {{"top.ini", "top=1\r\n[s]\r\n"}},
         {Open("top.ini"), Section("s"), Read("top", "d"), Write("k", "v"), Read("k", "d")}},
    };
    scripts.push_back(ManySectionsAndKeys());
    for (Script& script : Utf8FileScripts()) scripts.push_back(std::move(script));
    return scripts;
}

}  // namespace differential
