#include "profile/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/unit/comma_locale.h"
#include "tests/unit/memory_file_system.h"
#include "tests/unit/test_support.h"

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    ProfileFileTest() : profile_(tk::NativeFileSystem()) {
        profile_.Open(path_);
        profile_.SetSection("通用选项");
    }
    std::string Content() const { return test::ReadNative(path_); }
    void SetContent(const std::string& bytes) { test::WriteNative(path_, bytes); }

    test::TempDir dir_;
    const std::string path_ = dir_ / "settings.ini";
    ProfileFile profile_;
};

TEST_F(ProfileFileTest, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(profile_.ReadText("k", "dflt"), "dflt");
    SetContent("[通用选项]\r\nk=v\r\n");
    EXPECT_EQ(profile_.ReadText("other", "dflt"), "dflt");
    profile_.SetSection("其他");
    EXPECT_EQ(profile_.ReadText("k", "dflt"), "dflt");
}

TEST_F(ProfileFileTest, EmptyNamesAfterStrippingGiveEmptyTextNotTheDefault) {
    SetContent("[通用选项]\r\nk=v\r\n");
    EXPECT_EQ(profile_.ReadText("", "dflt"), "");
    EXPECT_EQ(profile_.ReadText("   ", "dflt"), "");
    EXPECT_EQ(profile_.ReadText("\x01\x1F \t", "dflt"), "");
    EXPECT_EQ(profile_.ReadNumber("", 7), 0);
    EXPECT_FALSE(profile_.ReadBool(" ", true));
    profile_.SetSection(" \t");
    EXPECT_EQ(profile_.ReadText("k", "dflt"), "");

    ProfileFile unbound(tk::NativeFileSystem());
    unbound.SetSection("通用选项");
    EXPECT_EQ(unbound.ReadText("k", "dflt"), "");
}

TEST_F(ProfileFileTest, ReadsStripLeadingControlsWritesPassNamesUnchanged) {
    SetContent("[通用选项]\r\nk=v\r\n");
    ProfileFile padded(tk::NativeFileSystem());
    padded.Open("\x01 " + path_);
    padded.SetSection("\t通用选项");
    EXPECT_EQ(padded.ReadText("\x1Fk", "dflt"), "v");

    // The same padded path is taken as it stands by a write: no such directory.
    EXPECT_FALSE(padded.WriteText("k", "w"));
    EXPECT_EQ(Content(), "[通用选项]\r\nk=v\r\n");
    // A control character before a key is part of the written name.
    profile_.WriteText("\x01k", "w");
    EXPECT_EQ(Content(), "[通用选项]\r\nk=v\r\n\x01k=w\r\n");
}

TEST_F(ProfileFileTest, WritesCreateReplaceInPlaceAndAppend) {
    EXPECT_TRUE(profile_.WriteText("b", "1"));
    EXPECT_EQ(Content(), "[通用选项]\r\nb=1\r\n");
    EXPECT_TRUE(profile_.WriteText("a", "2"));
    EXPECT_TRUE(profile_.WriteText("B", "3"));
    profile_.SetSection("列表");
    EXPECT_TRUE(profile_.WriteText("键0秘籍", "ABC"));
    EXPECT_EQ(Content(), "[通用选项]\r\nb=3\r\na=2\r\n[列表]\r\n键0秘籍=ABC\r\n");
    EXPECT_EQ(profile_.ReadText("键0秘籍", ""), "ABC");
}

TEST_F(ProfileFileTest, NumbersUsePercent13gAndLeadingNumberRules) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{2, "2"}, Case{0.5, "0.5"}, Case{0, "0"}, Case{1e20, "1e+20"},
                          Case{-1.25, "-1.25"}}) {
        EXPECT_TRUE(profile_.WriteNumber("n", c.value));
        EXPECT_EQ(Content(), std::string("[通用选项]\r\nn=") + c.text + "\r\n");
        EXPECT_EQ(profile_.ReadNumber("n", 99), c.value);
    }
    for (const Case& c : {Case{0, "abc"}, Case{2, "2"}, Case{1.9, "1.9"}, Case{12, " 12px"},
                          Case{0, ""}, Case{3, "\"3\""}}) {
        profile_.WriteText("t", c.text);
        EXPECT_EQ(profile_.ReadNumber("t", 99), c.value) << c.text;
    }
    // The default goes through its own "%.13g" text.
    EXPECT_EQ(profile_.ReadNumber("missing", 2.5), 2.5);
    EXPECT_EQ(profile_.ReadNumber("missing", 0.12345678901234567), 0.1234567890123);
}

TEST_F(ProfileFileTest, BoolsAreTrueOnlyForExactlyZhen) {
    EXPECT_TRUE(profile_.WriteBool("t", true));
    EXPECT_TRUE(profile_.WriteBool("f", false));
    EXPECT_EQ(Content(), "[通用选项]\r\nt=\xD5\xE6\r\nf=\xBC\xD9\r\n");
    EXPECT_TRUE(profile_.ReadBool("t", false));
    EXPECT_FALSE(profile_.ReadBool("f", true));
    for (const char* text : {"1", "true", "", "真真", "TRUE"}) {
        profile_.WriteText("x", text);
        EXPECT_FALSE(profile_.ReadBool("x", true)) << text;
    }
    profile_.WriteText("x", "\"真\"");  // quotes are not part of the value
    EXPECT_TRUE(profile_.ReadBool("x", false));
    EXPECT_TRUE(profile_.ReadBool("missing", true));
    EXPECT_FALSE(profile_.ReadBool("missing", false));
}

TEST_F(ProfileFileTest, LongValuesReadBackCut) {
    profile_.WriteText("long", std::string(10240, 'x'));
    EXPECT_EQ(profile_.ReadText("long", ""), std::string(10239, 'x'));
}

TEST_F(ProfileFileTest, BindingStaysUntilChangedAndClonesAreIndependent) {
    test::TempDir other;
    const std::string otherPath = other / "lib.秘籍";
    profile_.Open(otherPath);
    profile_.SetSection("列表");
    profile_.SetSection("通用选项");  // SetSection alone: still the last opened file
    profile_.WriteText("k", "v");
    EXPECT_EQ(test::ReadNative(other.Path() + "/lib.\xE7\xA7\x98\xE7\xB1\x8D"),
              "[通用选项]\r\nk=v\r\n");
    EXPECT_EQ(Content(), "");

    auto copy = profile_.Clone();
    EXPECT_EQ(copy->Path(), otherPath);
    EXPECT_EQ(copy->Section(), "通用选项");
    copy->Open(path_);
    EXPECT_EQ(profile_.Path(), otherPath);
}

// Number text never follows the process locale.
TEST_F(ProfileFileTest, NumbersIgnoreACommaDecimalLocale) {
    test::CommaDecimalLocale locale;
    ASSERT_EQ(test::CommaDecimalLocale::DecimalPoint(), ",") << "no comma-decimal locale";
    EXPECT_TRUE(profile_.WriteNumber("half", 0.5));
    EXPECT_EQ(Content(), "[通用选项]\r\nhalf=0.5\r\n");
    EXPECT_EQ(profile_.ReadNumber("half", 0), 0.5);
}

// Alone the object reads the file as the profile API does; keeping failed writes, it reads
// them back and stores them whole once the file takes writes.
TEST_F(ProfileFileTest, ReadOnlyFileIsNotWritten) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "alone");
        ProfileFile profile(tk::NativeFileSystem());
        if (keep) profile.KeepFailedWrites();
        profile.Open(profile_.Path());
        profile.SetSection(profile_.Section());
        chmod(path_.c_str(), 0644);
        SetContent("[通用选项]\r\nk=v\r\n");
        chmod(path_.c_str(), 0444);
        EXPECT_EQ(profile.WriteText("k", "w").error, tk::FileError::kReadOnly);
        EXPECT_FALSE(profile.WriteText("new", "w"));
        EXPECT_EQ(Content(), "[通用选项]\r\nk=v\r\n");
        EXPECT_EQ(profile.ReadText("k", ""), keep ? "w" : "v");
        chmod(path_.c_str(), 0644);
        EXPECT_TRUE(profile.WriteText("k", "w"));
        EXPECT_EQ(Content(), keep ? "[通用选项]\r\nk=w\r\nnew=w\r\n" : "[通用选项]\r\nk=w\r\n");
    }
}

// A settings file that a text editor saved as UTF-8 with a byte-order mark: its first
// section is found, and writes keep it one section, in UTF-8, behind the mark.
TEST_F(ProfileFileTest, FileWithUtf8ByteOrderMarkIsReadAndWrittenInUtf8) {
    const std::string bom = "\xEF\xBB\xBF";
    auto utf8 = [](const char8_t* text) {
        return std::string(reinterpret_cast<const char*>(text));
    };
    SetContent(bom + utf8(u8"[通用选项]\r\n速度=5\r\n名称=金钱\r\n"));
    EXPECT_EQ(profile_.ReadNumber("速度", 0), 5);
    EXPECT_EQ(profile_.ReadText("名称", ""), "金钱");
    EXPECT_TRUE(profile_.WriteNumber("速度", 6));
    EXPECT_TRUE(profile_.WriteBool("声音", true));
    EXPECT_EQ(Content(), bom + utf8(u8"[通用选项]\r\n速度=6\r\n名称=金钱\r\n声音=真\r\n"));
    EXPECT_TRUE(profile_.ReadBool("声音", false));

    // Bytes that are not GBK text have no UTF-8 spelling: nothing is written.
    EXPECT_FALSE(profile_.WriteText("名称", "\xFF"));
    EXPECT_EQ(profile_.ReadText("名称", ""), "金钱");
}

TEST(ProfileFileFailures, UnreadableFileIsNeverReplaced) {
    test::MemoryFileSystem files;
    files.unreadable.insert("p.ini");
    ProfileFile profile(files);
    profile.Open("p.ini");
    profile.SetSection("s");
    EXPECT_FALSE(profile.WriteText("k", "v"));
    EXPECT_EQ(files.writeCount, 0);
    EXPECT_EQ(profile.ReadText("k", "d"), "d");
}

TEST(ProfileFileFailures, FailedWriteReturnsFalseAndUnchangedValueWritesNothing) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "alone");
        test::MemoryFileSystem files;
        ProfileFile profile(files);
        if (keep) profile.KeepFailedWrites();
        profile.Open("p.ini");
        profile.SetSection("s");
        EXPECT_TRUE(profile.WriteText("k", "v"));
        EXPECT_TRUE(profile.WriteText("k", "v"));  // same value: nothing to write
        EXPECT_EQ(files.writeCount, 1);

        files.writesFail = true;
        EXPECT_FALSE(profile.WriteText("k", "w"));
        EXPECT_FALSE(profile.WriteNumber("n", 1));
        EXPECT_FALSE(profile.WriteBool("b", true));
        EXPECT_EQ(files.files["p.ini"], "[s]\r\nk=v\r\n");
        EXPECT_EQ(profile.ReadText("k", ""), keep ? "w" : "v");
        EXPECT_EQ(profile.HasUnwritten("p.ini"), keep);
    }
}

// What could not be written waits in memory for its file, is told to the observer, follows
// the file when it is renamed, goes with it when it is removed, and never reaches another.
TEST(ProfileFileFailures, UnwrittenValuesWaitForTheirFileAndAreWrittenAtTheNextWrite) {
    test::MemoryFileSystem files;
    ProfileFile profile(files);
    profile.KeepFailedWrites();
    std::vector<std::pair<std::string, bool>> told;
    profile.SetWriteObserver([&told](const std::string& path, tk::WriteResult result) {
        told.push_back({path, static_cast<bool>(result)});
    });
    profile.Open("a.ini");
    profile.SetSection("s");
    files.writesFail = true;
    profile.WriteText("k1", "v1");
    profile.Open("b.ini");
    profile.WriteText("k", "b");
    profile.Open("a.ini");
    profile.WriteText("k2", "v2");
    EXPECT_TRUE(files.files.empty());
    EXPECT_TRUE(profile.HasUnwritten("a.ini"));
    EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{
                        {"a.ini", false}, {"b.ini", false}, {"a.ini", false}}));

    files.writesFail = false;
    // The same value once more: not a change, yet the waiting file is written.
    EXPECT_TRUE(profile.WriteText("k2", "v2"));
    EXPECT_EQ(files.files["a.ini"], "[s]\r\nk1=v1\r\nk2=v2\r\n");
    EXPECT_FALSE(profile.HasUnwritten("a.ini"));
    EXPECT_EQ(files.files.count("b.ini"), 0u);

    profile.FileMoved("b.ini", "c.ini");
    profile.Open("c.ini");
    EXPECT_EQ(profile.ReadText("k", ""), "b");
    profile.FileRemoved("c.ini");
    EXPECT_EQ(profile.ReadText("k", "gone"), "gone");
    EXPECT_FALSE(profile.HasUnwritten("c.ini"));
}

}  // namespace
