// Library files and their management: the start-up scan, loading a library into the slot
// list, new, delete, delete all and rename, and the guard on names that are no file names.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "library/library_files.h"
#include "tests/app/program_fixture.h"
#include "tests/unit/test_support.h"

namespace {

using LibraryTest = ProgramTest;

TEST(LibraryNames, NameFromFileNameAndTheUsableNameGuard) {
    struct NameCase {
        const char* file;
        const char* name;
    };
    for (NameCase k : {NameCase{"秘籍库1.秘籍", "秘籍库1"}, NameCase{"a.b.秘籍", "a"},
                       NameCase{".秘籍", ""}, NameCase{"dir\\sub\\x.秘籍", "x"},
                       NameCase{"noext", "noext"}, NameCase{"\x81\x5C.秘籍", "\x81\x5C"}}) {
        EXPECT_EQ(LibraryNameFromFileName(k.file), k.name) << k.file;
    }
    for (const char* usable :
         {"秘籍库1", "a.b", "x y", "CONSOLE", "COM0", "LPT10", "nul1", "\x81\x5C", "\x81\x7C",
          "ABC"}) {
        EXPECT_TRUE(IsUsableLibraryName(usable)) << usable;
        EXPECT_TRUE(IsNewLibraryName(usable)) << usable;
    }
    // Windows refuses these in a file name: listed when found, never a name to rename to.
    for (const char* reserved : {"x?", "a*b", "a|b", "\"q\"", "<a>"}) {
        EXPECT_TRUE(IsUsableLibraryName(reserved)) << reserved;
        EXPECT_FALSE(IsNewLibraryName(reserved)) << reserved;
    }
    for (const char* unusable :
         {"",          "..\\outside", "../outside", "a\\b",   "a/b",  "c:x",  "x:stream",
          "CON",       "con",         "Nul.txt",    "aux .x", "PRN",  "COM1", "lpt9",
          "LPT1.秘籍", "x.",          "x ",         "a\tb",   "a\nb", "\x7f"}) {
        EXPECT_FALSE(IsUsableLibraryName(unusable)) << unusable;
    }
}

TEST_F(LibraryTest, StartUpScanListsSelectsOrCreates) {
    struct Case {
        std::string name;
        std::function<void(ProgramHarness&)> prepare;
        std::vector<std::string> items;
        int selected;
        std::vector<std::string> filesAfter;  // every file in the run directory
    };
    auto Last = [](const char* name) {
        return [name](ProgramHarness& t) {
            t.Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", name}));
        };
    };
    std::vector<Case> cases = {
        {"empty directory",
         [](ProgramHarness&) {},
         {"秘籍库1"},
         -1,
         {"秘籍库1.秘籍", "青梧键匣.ini"}},
        {"no library, last X", Last("X"), {"X"}, -1, {"X.秘籍", "青梧键匣.ini"}},
        {"b and a, last a",
         [&](ProgramHarness& t) {
             Last("a")(t);
             t.Put("b.秘籍", "");
             t.Put("a.秘籍", "");
         },
         {"a", "b"},
         0,
         {"a.秘籍", "b.秘籍", "青梧键匣.ini"}},
        {"case differs",
         [&](ProgramHarness& t) {
             Last("abc")(t);
             t.Put("ABC.秘籍", "");
         },
         {"ABC"},
         -1,
         {"ABC.秘籍", "青梧键匣.ini"}},
        {"a.b listed as a, selected by a.b",
         [&](ProgramHarness& t) {
             Last("a.b")(t);
             t.Put("a.b.秘籍", "");
         },
         {"a"},
         0,
         {"a.b.秘籍", "青梧键匣.ini"}},
        {"a file of the empty name is not listed",
         [](ProgramHarness& t) { t.Put(".秘籍", ""); },
         {"秘籍库1"},
         -1,
         {".秘籍", "秘籍库1.秘籍", "青梧键匣.ini"}},
        {"stored empty name", Last(""), {"秘籍库1"}, -1, {"秘籍库1.秘籍", "青梧键匣.ini"}},
        {"a directory is no library",
         [](ProgramHarness& t) { t.MakeDirectory("x.秘籍"); },
         {"秘籍库1"},
         -1,
         {"x.秘籍", "秘籍库1.秘籍", "青梧键匣.ini"}},
        {"other files are ignored",
         [](ProgramHarness& t) {
             t.Put("x.秘籍.bak", "");
             t.Put("y.txt", "");
         },
         {"秘籍库1"},
         -1,
         {"x.秘籍.bak", "y.txt", "秘籍库1.秘籍", "青梧键匣.ini"}},
        {"stored name with a path",
         Last("..\\evil"),
         {"秘籍库1"},
         -1,
         {"秘籍库1.秘籍", "青梧键匣.ini"}},
        {"stored name with a slash",
         Last("sub/evil"),
         {"秘籍库1"},
         -1,
         {"秘籍库1.秘籍", "青梧键匣.ini"}},
        {"stored device name", Last("CON"), {"秘籍库1"}, -1, {"秘籍库1.秘籍", "青梧键匣.ini"}},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        ProgramHarness t;
        k.prepare(t);
        t.Start();
        EXPECT_EQ(t.LibraryItems(), k.items);
        EXPECT_EQ(t.W().列表框秘籍库.Selected(), k.selected);
        EXPECT_EQ(t.W().列表框秘籍列表.Disabled(), k.selected == -1);
        std::vector<std::string> files = t.FileNames();
        std::erase(files, std::string(""));
        EXPECT_EQ(files, k.filesAfter);
        EXPECT_FALSE(t.ExistsOutside("evil.秘籍"));
    }
}

TEST_F(LibraryTest, LoadingShowsTheSlotsAndKeepsTheSelectedRowWhichIsWrittenBack) {
    Put("a.秘籍", Ini("列表", {"键0秘籍", "IDDQD", "键3秘籍", "IDKFA", "键3作用", "全部钥匙"}));
    Put("b.秘籍", Ini("列表", {"键3秘籍", "XYZ"}));
    Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "a"}));
    Start();
    EXPECT_EQ(SlotColumn(1),
              (std::vector<std::string>{"IDDQD", "", "", "IDKFA", "", "", "", "", "", ""}));
    EXPECT_EQ(SlotColumn(2)[3], "全部钥匙");
    EXPECT_EQ(W().编辑框库名称.Text(), "a");
    EXPECT_EQ(File("a.秘籍"),
              Ini("列表", {"键0秘籍", "IDDQD", "键3秘籍", "IDKFA", "键3作用", "全部钥匙"}))
        << "loading alone writes nothing while no row is selected";

    Fake().ClickRow(Control("列表框秘籍列表"), 3);
    Fake().ChooseItem(Control("列表框秘籍库"), 1);
    EXPECT_EQ(W().列表框秘籍列表.Selected(), 3);
    EXPECT_EQ(W().编辑框秘籍.Text(), "XYZ");
    EXPECT_EQ(W().编辑框作用.Text(), "");
    EXPECT_EQ(W().编辑框库名称.Text(), "b");
    EXPECT_EQ(File("b.秘籍"), Ini("列表", {"键3秘籍", "XYZ", "键3作用", ""}));
    EXPECT_EQ(Settings().substr(0, Ini("通用选项", {"上次秘籍", "b"}).size()),
              Ini("通用选项", {"上次秘籍", "b"}));
}

TEST_F(LibraryTest, AClickOnTheEmptyPartOfTheLibraryListKeepsTheLibraryForTheEdits) {
    Put("a.秘籍", "");
    Put("b.秘籍", "");
    Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "a"}));
    Start();
    Fake().ChooseItem(Control("列表框秘籍库"), 1);
    Fake().ClickRow(Control("列表框秘籍列表"), 0);
    Fake().TypeText(Control("编辑框秘籍"), "A");
    Fake().ClickEmptyPart(Control("列表框秘籍库"));
    EXPECT_EQ(W().列表框秘籍库.Selected(), 1);
    EXPECT_FALSE(W().列表框秘籍列表.Disabled());
    Fake().TypeText(Control("编辑框秘籍"), "B");
    EXPECT_EQ(File("b.秘籍"), Ini("列表", {"键0秘籍", "AB", "键0作用", ""}));
    EXPECT_EQ(File("a.秘籍"), "");
}

TEST_F(LibraryTest, HandWrittenGbkLibraryKeepsEveryOtherLineThroughEdits) {
    const std::string original =
        "; 我的秘籍\r\n[其他]\r\nx=1\r\n\r\n[列表]\r\n键0秘籍=ABC\r\n键0作用=无敌\r\n"
        "; 注释\r\n键1秘籍 = \"Q W\"\r\n[尾]\r\ny=2\r\n";
    Put("手写.秘籍", original);
    Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "手写"}));
    Start();
    EXPECT_EQ(SlotColumn(1)[1], "Q W");
    Fake().ClickRow(Control("列表框秘籍列表"), 0);
    Fake().TypeText(Control("编辑框秘籍"), "D");
    Fake().TypeText(Control("编辑框作用"), "模式");
    std::string expected = original;
    for (auto [from, to] : {std::pair<std::string, std::string>{"键0秘籍=ABC", "键0秘籍=ABCD"},
                            {"键0作用=无敌", "键0作用=无敌模式"}}) {
        expected.replace(expected.find(from), from.size(), to);
    }
    EXPECT_EQ(File("手写.秘籍"), expected);
}

TEST_F(LibraryTest, NewLibraryTakesTheFirstFreeNumber) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> directories;
        const char* created;
    };
    for (const Case& k :
         {Case{{"秘籍库1.秘籍", "秘籍库3.秘籍"}, {}, "秘籍库2"},
          Case{{"秘籍库1.秘籍", "秘籍库2.秘籍", "秘籍库3.秘籍", "秘籍库4.秘籍", "秘籍库5.秘籍",
                "秘籍库6.秘籍", "秘籍库7.秘籍", "秘籍库8.秘籍", "秘籍库9.秘籍"},
               {},
               "秘籍库10"},
          Case{{"a.秘籍"}, {"秘籍库1.秘籍"}, "秘籍库2"}}) {
        SCOPED_TRACE(k.created);
        ProgramHarness t;
        for (const std::string& f : k.files) t.Put(f, "");
        for (const std::string& d : k.directories) t.MakeDirectory(d);
        t.Start();
        int before = t.W().列表框秘籍库.Count();
        t.Fake().Click(t.Control("超级按钮新建"));
        ASSERT_EQ(t.W().列表框秘籍库.Count(), before + 1);
        EXPECT_EQ(t.W().列表框秘籍库.ItemText(before), k.created);
        EXPECT_EQ(t.W().列表框秘籍库.Selected(), before);
        EXPECT_EQ(t.File(std::string(k.created) + ".秘籍"), "");
        EXPECT_EQ(t.W().编辑框库名称.Text(), k.created);
        EXPECT_FALSE(t.W().列表框秘籍列表.Disabled());
    }
}

TEST_F(LibraryTest, NewLibraryWritesTheSelectedRowsEmptyValues) {
    Put("秘籍库1.秘籍", Ini("列表", {"键2秘籍", "ABC"}));
    Start();
    Fake().ClickRow(Control("列表框秘籍列表"), 2);
    Fake().Click(Control("超级按钮新建"));
    EXPECT_EQ(File("秘籍库2.秘籍"), Ini("列表", {"键2秘籍", "", "键2作用", ""}));
    EXPECT_EQ(W().编辑框秘籍.Text(), "");
}

TEST_F(LibraryTest, DeleteSelectsTheNextThenTheLastThenNothing) {
    struct Case {
        int deleteIndex;
        std::vector<std::string> items;
        int selected;
    };
    for (Case k : {Case{1, {"a", "c"}, 1}, Case{2, {"a", "b"}, 1}, Case{0, {"b", "c"}, 0}}) {
        SCOPED_TRACE(k.deleteIndex);
        ProgramHarness t;
        for (const char* f : {"a", "b", "c"})
            t.Put(std::string(f) + ".秘籍", Ini("列表", {"键1秘籍", f}));
        t.Start();
        t.Fake().ChooseItem(t.Control("列表框秘籍库"), k.deleteIndex);
        const std::string deleted = t.W().列表框秘籍库.ItemText(k.deleteIndex) + ".秘籍";
        t.Fake().Click(t.Control("超级按钮删除"));
        EXPECT_EQ(t.LibraryItems(), k.items);
        EXPECT_EQ(t.W().列表框秘籍库.Selected(), k.selected);
        EXPECT_EQ(t.W().编辑框库名称.Text(), k.items[static_cast<size_t>(k.selected)]);
        EXPECT_TRUE(t.backend.MessageBoxes().empty()) << "no confirmation";
        EXPECT_EQ(t.FileNames().size(), 3u) << "two libraries and the settings";
        // A mis-click can be undone: the library waits in the trash, as it was.
        EXPECT_EQ(t.TrashedNames(), std::vector<std::string>{deleted});
        EXPECT_EQ(t.Trashed(deleted), Ini("列表", {"键1秘籍", deleted.substr(0, 1)}));
    }
}

TEST_F(LibraryTest, DeletingTheOnlyLibraryLeavesNothingSelectedAndEditsStoreNothing) {
    Put("only.秘籍", Ini("列表", {"键1秘籍", "AB"}));
    Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "only"}));
    Start();
    Fake().ClickRow(Control("列表框秘籍列表"), 1);
    Fake().Click(Control("超级按钮删除"));
    EXPECT_TRUE(LibraryItems().empty());
    EXPECT_EQ(W().列表框秘籍库.Selected(), -1);
    EXPECT_TRUE(W().列表框秘籍列表.Disabled());
    EXPECT_EQ(SlotColumn(1)[1], "AB") << "the rows keep what they showed";
    EXPECT_EQ(W().编辑框库名称.Text(), "") << "no library is named";

    // The code box stays enabled with row 1 selected, but no library owns the edit.
    Fake().TypeText(Control("编辑框秘籍"), "C");
    W().编辑框作用.SetText("x");
    Fake().TypeText(Control("编辑框库名称"), "2");
    EXPECT_FALSE(Exists(".秘籍"));
    EXPECT_FALSE(Exists("only2.秘籍"));
    EXPECT_EQ(FileNames(), std::vector<std::string>{"青梧键匣.ini"});
}

TEST_F(LibraryTest, AFailedDeleteWarnsAndReloadsTheSameLibrary) {
    Put("a.b.秘籍", "");
    Start();
    Fake().ChooseItem(Control("列表框秘籍库"), 0);
    Fake().Click(Control("超级按钮删除"));
    ASSERT_EQ(backend.MessageBoxes().size(), 1u);
    EXPECT_EQ(backend.MessageBoxes()[0].text, "秘籍库删除失败！");
    EXPECT_EQ(backend.MessageBoxes()[0].style, 48u + 4096u);
    EXPECT_EQ(LibraryItems(), std::vector<std::string>{"a"});
    EXPECT_EQ(W().列表框秘籍库.Selected(), 0);
    EXPECT_TRUE(Exists("a.b.秘籍"));
    EXPECT_FALSE(Exists("a.秘籍")) << "loading a missing library does not create it";
    EXPECT_TRUE(TrashedNames().empty()) << "a missing file is not trashed";
}

const char kEraseQuestion[] = "秘籍库无法移入回收站，是否永久删除？";
const char kDeleteFailed[] = "秘籍库删除失败！";

std::vector<std::string> BoxTexts(const tk::FakeBackend& backend) {
    std::vector<std::string> texts;
    for (const auto& box : backend.MessageBoxes()) texts.push_back(box.text);
    return texts;
}

// "－" never erases a library for good unasked: where no trash takes it, the player is
// asked; "no" keeps the file and its item, "yes" erases it.
TEST_F(LibraryTest, DeleteAsksBeforeErasingWhatNoTrashTakes) {
    struct Case {
        const char* name;
        tk::TrashResult refusal;
        bool undeletable;
        int answer;  // to the question, if it comes: 1 OK, 2 Cancel
        bool erased;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"no trash, yes: erased", tk::TrashResult::kNoTrash, false, 1, true, {kEraseQuestion}},
        {"no trash, no: kept", tk::TrashResult::kNoTrash, false, 2, false, {kEraseQuestion}},
        {"no trash, yes, but the erase fails",
         tk::TrashResult::kNoTrash,
         true,
         1,
         false,
         {kEraseQuestion, kDeleteFailed}},
        {"in use: no question, a warning",
         tk::TrashResult::kFailed,
         false,
         1,
         false,
         {kDeleteFailed}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ProgramHarness t;
        for (const char* f : {"a", "b", "c"}) t.Put(std::string(f) + ".秘籍", f);
        t.runDir.trashRefusals["b.秘籍"] = k.refusal;
        if (k.undeletable) t.runDir.undeletable.insert("b.秘籍");
        t.Start();
        t.Fake().ChooseItem(t.Control("列表框秘籍库"), 1);
        t.backend.AnswerNextMessageBox(k.answer);
        t.Fake().Click(t.Control("超级按钮删除"));
        EXPECT_EQ(BoxTexts(t.backend), k.boxes);
        if (k.boxes.size() > 0 && k.boxes[0] == kEraseQuestion) {
            EXPECT_EQ(t.backend.MessageBoxes()[0].style, 1u + 48u + 4096u) << "OK and Cancel";
        }
        EXPECT_TRUE(t.TrashedNames().empty());
        if (k.erased) {
            EXPECT_EQ(t.LibraryItems(), (std::vector<std::string>{"a", "c"}));
            EXPECT_EQ(t.W().列表框秘籍库.Selected(), 1);
            EXPECT_FALSE(t.Exists("b.秘籍"));
        } else {
            EXPECT_EQ(t.LibraryItems(), (std::vector<std::string>{"a", "b", "c"}));
            EXPECT_EQ(t.W().列表框秘籍库.Selected(), 1);
            EXPECT_EQ(t.File("b.秘籍"), "b") << "kept as it was";
        }
    }
}

// "×" asks once for every library no trash takes; what is still on disk afterwards stays
// listed (it would be listed again at the next start), and real failures are said once.
TEST_F(LibraryTest, ClearAllAsksOnceAndKeepsListedWhatStaysOnDisk) {
    using R = tk::TrashResult;
    struct Case {
        const char* name;
        std::map<std::string, R> refusals;
        std::set<std::string> undeletable;
        int answer;  // to the erase question, if it comes
        std::vector<std::string> items;
        std::vector<std::string> trashed;
        std::vector<std::string> boxes;  // after the first question
    };
    const std::string q2 = std::string("有2个") + kEraseQuestion;
    const std::string q1 = std::string("有1个") + kEraseQuestion;
    const Case cases[] = {
        {"all trashed", {}, {}, 1, {}, {"a.秘籍", "b.秘籍", "c.秘籍", "d.秘籍"}, {}},
        {"two without trash, yes",
         {{"b.秘籍", R::kNoTrash}, {"c.秘籍", R::kNoTrash}},
         {},
         1,
         {},
         {"a.秘籍", "d.秘籍"},
         {q2}},
        {"two without trash, no",
         {{"b.秘籍", R::kNoTrash}, {"c.秘籍", R::kNoTrash}},
         {},
         2,
         {"b", "c"},
         {"a.秘籍", "d.秘籍"},
         {q2}},
        {"one in use",
         {{"c.秘籍", R::kFailed}},
         {},
         1,
         {"c"},
         {"a.秘籍", "b.秘籍", "d.秘籍"},
         {"有1个秘籍库删除失败，仍留在列表中。"}},
        {"one without trash that cannot be erased, one in use",
         {{"b.秘籍", R::kNoTrash}, {"d.秘籍", R::kFailed}},
         {"b.秘籍"},
         1,
         {"b", "d"},
         {"a.秘籍", "c.秘籍"},
         {q1, "有2个秘籍库删除失败，仍留在列表中。"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ProgramHarness t;
        for (const char* f : {"a", "b", "c", "d"}) t.Put(std::string(f) + ".秘籍", f);
        t.runDir.trashRefusals = k.refusals;
        t.runDir.undeletable = k.undeletable;
        t.Start();
        t.backend.AnswerNextMessageBox(1);
        t.backend.AnswerNextMessageBox(k.answer);
        t.Fake().Click(t.Control("超级按钮清空"));
        std::vector<std::string> boxes = BoxTexts(t.backend);
        ASSERT_FALSE(boxes.empty());
        boxes.erase(boxes.begin());
        EXPECT_EQ(boxes, k.boxes);
        EXPECT_EQ(t.LibraryItems(), k.items);
        EXPECT_EQ(t.TrashedNames(), k.trashed);
        EXPECT_EQ(t.W().列表框秘籍库.Selected(), -1);
        EXPECT_TRUE(t.W().列表框秘籍列表.Disabled());
        for (const std::string& item : k.items) {
            EXPECT_EQ(t.File(item + ".秘籍"), item) << "kept as it was";
        }
    }
}

// Real folders that no trash takes, as a player meets them: the run directory bind-mounted
// from a folder beside the user's data (the move into the home trash fails across the two
// mounts), and a home trash whose information folder cannot be used. The question comes;
// "no" keeps the file and its item, "yes" erases it.
TEST_F(LibraryTest, RealFoldersWithoutATrashAskBeforeErasing) {
    struct Condition {
        const char* name;
        // Prepares the run directory or the trash; false when this machine cannot.
        std::function<bool(ProgramHarness&, const std::filesystem::path& source)> prepare;
    };
    const Condition conditions[] = {
        {"bind mount",
         [](ProgramHarness& t, const std::filesystem::path& source) {
             std::filesystem::create_directory(source);
             return mount(source.c_str(), t.runDir.Path().c_str(), nullptr, MS_BIND, nullptr) == 0;
         }},
        {"a file where the trash's information folder belongs",
         [](ProgramHarness& t, const std::filesystem::path&) {
             std::filesystem::create_directories(t.runDir.DataHome() / "Trash" / "files");
             std::ofstream(t.runDir.DataHome() / "Trash" / "info") << "x";
             return true;
         }},
    };
    for (const Condition& condition : conditions) {
        for (int answer : {2 /* Cancel */, 1 /* OK */}) {
            SCOPED_TRACE(std::string(condition.name) + (answer == 1 ? ", yes" : ", no"));
            ProgramHarness t;
            const std::filesystem::path source = t.runDir.DataHome() / "games";
            if (!condition.prepare(t, source)) {
                GTEST_SKIP() << condition.name << ": cannot be made here (" << strerror(errno)
                             << ")";
            }
            t.Put("a.秘籍", "A");
            t.Start();
            t.Fake().ChooseItem(t.Control("列表框秘籍库"), 0);
            t.backend.AnswerNextMessageBox(answer);
            t.Fake().Click(t.Control("超级按钮删除"));
            EXPECT_EQ(BoxTexts(t.backend), std::vector<std::string>{kEraseQuestion});
            if (answer == 1) {
                EXPECT_FALSE(t.Exists("a.秘籍"));
                EXPECT_TRUE(t.LibraryItems().empty());
            } else {
                EXPECT_EQ(t.File("a.秘籍"), "A");
                EXPECT_EQ(t.LibraryItems(), std::vector<std::string>{"a"});
            }
            EXPECT_TRUE(t.TrashedNames().empty());
            t.app.reset();
            umount2(t.runDir.Path().c_str(), MNT_DETACH);  // fails harmlessly where unmounted
        }
    }
}

// A portable copy on a second disk whose top folder belongs to root: the player (not root,
// whom no permission stops) has no trash there. The program runs as the user nobody.
TEST(LibraryOnAnotherDisk, ARootOwnedTopFolderAsksBeforeErasing) {
    test::TempDir dir;
    const std::string disk = dir / "disk";
    const std::string games = disk + "/games";
    const std::string data = dir / "data";
    std::filesystem::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << strerror(errno) << ")";
    }
    for (const std::string& own : {games, data}) {
        std::filesystem::create_directories(own);
        ASSERT_EQ(chown(own.c_str(), test::kNobody, test::kNobody), 0);
    }
    for (int answer : {2 /* Cancel */, 1 /* OK */}) {
        SCOPED_TRACE(answer == 1 ? "yes" : "no");
        // The child's verdict: 0 as expected, else the number of the first check that failed.
        int code = test::RunInChild(true, [&] {
            setenv("TMPDIR", games.c_str(), 1);
            ProgramHarness t;
            setenv("XDG_DATA_HOME", data.c_str(), 1);  // on the first disk; restored by t
            t.Put("a.秘籍", "A");
            t.Start();
            t.Fake().ChooseItem(t.Control("列表框秘籍库"), 0);
            t.backend.AnswerNextMessageBox(answer);
            t.Fake().Click(t.Control("超级按钮删除"));
            if (BoxTexts(t.backend) != std::vector<std::string>{kEraseQuestion}) return 1;
            const bool kept = t.File("a.秘籍") == "A";
            const bool listed = t.LibraryItems() == std::vector<std::string>{"a"};
            if (answer == 1 && (kept || listed)) return 2;
            if (answer == 2 && !(kept && listed)) return 3;
            if (std::filesystem::exists(disk + "/.Trash-" + std::to_string(test::kNobody))) {
                return 4;
            }
            return 0;
        });
        EXPECT_EQ(code, 0);
    }
    umount2(disk.c_str(), MNT_DETACH);
}

// A library listed but gone from the disk counts as deleted for "×": nothing to keep.
TEST_F(LibraryTest, ClearAllDropsALibraryWhoseFileIsGoneAlready) {
    for (const char* f : {"a.秘籍", "b.秘籍"}) Put(f, "");
    Start();
    ASSERT_TRUE(runDir.Delete(PathOf("a.秘籍")));
    backend.AnswerNextMessageBox(1);
    Fake().Click(Control("超级按钮清空"));
    EXPECT_TRUE(LibraryItems().empty());
    EXPECT_EQ(backend.MessageBoxes().size(), 1u) << "only the first question";
    EXPECT_EQ(TrashedNames(), std::vector<std::string>{"b.秘籍"});
}

TEST_F(LibraryTest, ClearAllAsksAndDeletesOnlyListedLibraries) {
    for (int answer : {2 /* Cancel */, 1 /* OK */}) {
        SCOPED_TRACE(answer);
        ProgramHarness t;
        for (const char* f : {"a.秘籍", "b.秘籍", "x.y.秘籍"}) t.Put(f, "");
        t.Start();
        t.Put("late.秘籍", "");  // appeared after the scan: not listed
        t.backend.AnswerNextMessageBox(answer);
        t.Fake().Click(t.Control("超级按钮清空"));
        ASSERT_EQ(t.backend.MessageBoxes().size(), 1u);
        EXPECT_EQ(t.backend.MessageBoxes()[0].text,
                  "此举非常危险，因为这将清空全部秘籍库。是否确定？");
        EXPECT_EQ(t.backend.MessageBoxes()[0].style, 1u + 48u + 4096u);
        if (answer == 2) {
            EXPECT_EQ(t.LibraryItems(), (std::vector<std::string>{"a", "b", "x"}));
            EXPECT_EQ(t.FileNames().size(), 5u);
            EXPECT_TRUE(t.TrashedNames().empty());
        } else {
            EXPECT_TRUE(t.LibraryItems().empty());
            EXPECT_TRUE(t.W().列表框秘籍列表.Disabled());
            EXPECT_EQ(t.FileNames(),
                      (std::vector<std::string>{"late.秘籍", "x.y.秘籍", "青梧键匣.ini"}));
            EXPECT_EQ(t.TrashedNames(), (std::vector<std::string>{"a.秘籍", "b.秘籍"}));
        }
    }
}

constexpr char kNameTaken[] = "已有同名的秘籍库，未改名";
constexpr char kNameNotFileName[] = "这个名称不能用作文件名，未改名";
constexpr char kNameEmpty[] = "秘籍库名称不能为空，未改名";

TEST_F(LibraryTest, RenameFollowsEveryKeystrokeThroughANameThatIsTaken) {
    Put("x.秘籍", "X");
    Put("xy.秘籍", "XY");
    Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "x"}));
    Start();
    int nameBox = Control("编辑框库名称");
    Fake().TypeText(nameBox, "y");  // xy exists: refused, said at the box only
    EXPECT_EQ(LibraryItems(), (std::vector<std::string>{"x", "xy"}));
    EXPECT_EQ(File("x.秘籍"), "X");
    EXPECT_EQ(Fake().WarningOf(nameBox), kNameTaken);
    Fake().TypeText(nameBox, "z");
    EXPECT_EQ(LibraryItems(), (std::vector<std::string>{"xyz", "xy"}));
    EXPECT_EQ(Fake().WarningOf(nameBox), "") << "the box names the library again";
    EXPECT_EQ(W().列表框秘籍库.Selected(), 0);
    EXPECT_EQ(File("xyz.秘籍"), "X");
    EXPECT_FALSE(Exists("x.秘籍"));
    EXPECT_EQ(Settings().substr(0, Ini("通用选项", {"上次秘籍", "xyz"}).size()),
              Ini("通用选项", {"上次秘籍", "xyz"}));

    W().编辑框库名称.SetText("XYZ");  // a change of case alone is a change
    EXPECT_EQ(LibraryItems()[0], "XYZ");
    EXPECT_EQ(File("XYZ.秘籍"), "X");
    EXPECT_TRUE(backend.MessageBoxes().empty()) << "no box interrupts the typing";
}

TEST_F(LibraryTest, ARefusedNameTintsTheBoxWithItsReason) {
    struct Case {
        const char* name;
        const char* tip;
    };
    const Case cases[] = {
        {"xy", kNameTaken},        {"a/b", kNameNotFileName}, {"..", kNameNotFileName},
        {"CON", kNameNotFileName}, {"x.", kNameNotFileName},  {"x?", kNameNotFileName},
        {"", kNameEmpty},
    };
    Put("x.秘籍", "X");
    Put("xy.秘籍", "XY");
    Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "x"}));
    Start();
    int nameBox = Control("编辑框库名称");
    std::vector<std::string> before = FileNames();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        W().编辑框库名称.SetText(k.name);
        EXPECT_EQ(Fake().WarningOf(nameBox), k.tip);
        EXPECT_EQ(LibraryItems(), (std::vector<std::string>{"x", "xy"}));
        EXPECT_EQ(FileNames(), before);
        W().编辑框库名称.SetText("x");
        EXPECT_EQ(Fake().WarningOf(nameBox), "") << "back to the library's own name";
    }
    EXPECT_TRUE(backend.MessageBoxes().empty());
}

TEST_F(LibraryTest, LeavingTheBoxWithARefusedNamePutsTheLibrarysNameBack) {
    struct Case {
        const char* how;
        std::function<void(ProgramHarness&)> leave;
        const char* nameAfter;
    };
    const Case cases[] = {
        {"Tab", [](ProgramHarness& t) { t.Fake().PressKey(t.Control("编辑框库名称"), tk::FakeKey::Tab); },
         "x"},
        {"a click on a check box", [](ProgramHarness& t) { t.Fake().Click(t.Control("选择框启用")); },
         "x"},
        {"a click on the window", [](ProgramHarness& t) { t.Fake().Click(-1); }, "x"},
        {"a click on a slot row",
         [](ProgramHarness& t) { t.Fake().ClickRow(t.Control("列表框秘籍列表"), 2); }, "x"},
        {"choosing the other library",
         [](ProgramHarness& t) { t.Fake().ChooseItem(t.Control("列表框秘籍库"), 1); }, "xy"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        ProgramHarness t;
        t.Put("x.秘籍", "X");
        t.Put("xy.秘籍", "XY");
        t.Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "x"}));
        t.Start();
        int nameBox = t.Control("编辑框库名称");
        t.Fake().TypeText(nameBox, "y?");
        ASSERT_EQ(t.W().编辑框库名称.Text(), "xy?");
        k.leave(t);
        EXPECT_EQ(t.W().编辑框库名称.Text(), k.nameAfter);
        EXPECT_EQ(t.Fake().WarningOf(nameBox), "");
        EXPECT_EQ(t.LibraryItems(), (std::vector<std::string>{"x", "xy"}));
        EXPECT_EQ(t.FileNames(),
                  (std::vector<std::string>{"x.秘籍", "xy.秘籍", "青梧键匣.ini"}));
    }
}

TEST_F(LibraryTest, NoLibraryLeftLeavesTheNameBoxEmpty) {
    struct Case {
        const char* how;
        const char* button;
    };
    for (Case k : {Case{"delete all", "超级按钮清空"}, Case{"delete the only one", "超级按钮删除"}}) {
        SCOPED_TRACE(k.how);
        ProgramHarness t;
        t.Put("only.秘籍", "");
        t.Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "only"}));
        t.Start();
        ASSERT_EQ(t.W().编辑框库名称.Text(), "only");
        t.backend.AnswerNextMessageBox(1);
        t.Fake().Click(t.Control(k.button));
        EXPECT_TRUE(t.LibraryItems().empty());
        EXPECT_EQ(t.W().编辑框库名称.Text(), "");
        int nameBox = t.Control("编辑框库名称");
        t.Fake().TypeText(nameBox, "new");
        EXPECT_EQ(t.Fake().WarningOf(nameBox), "") << "no library to rename, nothing refused";
        t.Fake().PressKey(nameBox, tk::FakeKey::Tab);
        EXPECT_EQ(t.W().编辑框库名称.Text(), "") << "it names no library";
        EXPECT_EQ(t.FileNames(), std::vector<std::string>{"青梧键匣.ini"});
    }
}

TEST_F(LibraryTest, RenameToANameThatIsNoFileNameFailsLikeARefusedRename) {
    Put("lib.秘籍", "L");
    Put("青梧键匣.ini", Ini("通用选项", {"上次秘籍", "lib"}));
    Start();
    std::vector<std::string> before = FileNames();
    for (const char* name : {"", "..\\lib", "../lib", "sub\\lib", "c:lib", "lib:stream", "CON",
                             "nul.txt", "Lpt1", "lib.", "lib ", "a\tb"}) {
        SCOPED_TRACE(name);
        W().编辑框库名称.SetText(name);
        EXPECT_EQ(LibraryItems(), std::vector<std::string>{"lib"});
        EXPECT_EQ(FileNames(), before);
        EXPECT_FALSE(ExistsOutside("lib.秘籍"));
    }
    EXPECT_TRUE(backend.MessageBoxes().empty());
    W().编辑框库名称.SetText("lib2");  // the next usable name renames from the old one
    EXPECT_EQ(File("lib2.秘籍"), "L");
}

TEST_F(LibraryTest, ADotInARenamedNameShortensItAtTheNextStart) {
    Put("lib.秘籍", "");
    Start();
    Fake().ChooseItem(Control("列表框秘籍库"), 0);
    W().编辑框库名称.SetText("v1.2");
    EXPECT_EQ(LibraryItems(), std::vector<std::string>{"v1.2"});
    ProgramHarness again;
    again.Put("v1.2.秘籍", "");
    again.Put("青梧键匣.ini", Settings());
    again.Start();
    EXPECT_EQ(again.LibraryItems(), std::vector<std::string>{"v1"});
    EXPECT_EQ(again.W().列表框秘籍库.Selected(), 0) << "the stored name is the file's";
}

}  // namespace
