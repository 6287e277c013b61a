// The Linux trash against the real file system: the home trash of a private XDG_DATA_HOME,
// the trash at the top of another mount, and the plain delete where there is none.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "tests/unit/test_support.h"
#include "toolkit/encoding.h"
#include "toolkit/files.h"
#include "toolkit/posix/run_directory.h"

namespace {

using Names = std::set<std::string>;
constexpr tk::TrashResult kTrashed = tk::TrashResult::kTrashed;
constexpr tk::TrashResult kNoTrash = tk::TrashResult::kNoTrash;
constexpr tk::TrashResult kFailed = tk::TrashResult::kFailed;

using test::kLibraryGbk;
using test::kLibraryUtf8;
// 秘籍库1.秘籍 as a trash information file escapes it.
const std::string kLibraryEscaped = "%E7%A7%98%E7%B1%8D%E5%BA%931.%E7%A7%98%E7%B1%8D";

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* previous = getenv("XDG_DATA_HOME")) previous_ = previous;
        if (const char* previous = getenv("HOME")) previousHome_ = previous;
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
        ASSERT_TRUE(std::filesystem::create_directory(run_));
    }
    void TearDown() override {
        if (previous_) {
            setenv("XDG_DATA_HOME", previous_->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        if (previousHome_) setenv("HOME", previousHome_->c_str(), 1);
    }

    // The path the program builds: run directory + "\" + GBK name.
    std::string Gbk(const std::string& name) const { return run_ + "\\" + name; }
    std::string HomeTrash() const { return data_ + "/Trash"; }

    tk::FileSystem& files_ = tk::NativeFileSystem();
    test::TempDir dir_;
    const std::string data_ = dir_ / "data";
    const std::string run_ = dir_ / "run";
    std::optional<std::string> previous_;
    std::optional<std::string> previousHome_;
};

// The information file's lines, with the deletion date checked to be now and then left out.
std::string InfoWithoutDate(const std::string& infoFile) {
    const std::string info = test::ReadNative(infoFile);
    std::smatch date;
    static const std::regex kDate("DeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n$");
    if (!std::regex_search(info, date, kDate)) return "no deletion date in: " + info;
    tm local{};
    strptime(date[1].str().c_str(), "%Y-%m-%dT%H:%M:%S", &local);
    local.tm_isdst = -1;
    double age = difftime(time(nullptr), mktime(&local));
    if (age < -1 || age > 120) return "deletion date not now: " + info;
    return info.substr(0, static_cast<size_t>(date.position(0)));
}

TEST_F(TrashTest, TheFileGoesToTheHomeTrashWithItsInformation) {
    test::WriteNative(run_ + "/" + kLibraryUtf8, "[列表]\r\n键1秘籍=ABC\r\n");
    ASSERT_EQ(files_.MoveToTrash(Gbk(kLibraryGbk)), kTrashed);
    EXPECT_TRUE(test::Entries(run_).empty());
    EXPECT_EQ(test::Entries(HomeTrash() + "/files"), Names{kLibraryUtf8});
    EXPECT_EQ(test::ReadNative(HomeTrash() + "/files/" + kLibraryUtf8),
              "[列表]\r\n键1秘籍=ABC\r\n");
    EXPECT_EQ(test::Entries(HomeTrash() + "/info"), Names{kLibraryUtf8 + ".trashinfo"});
    EXPECT_EQ(InfoWithoutDate(HomeTrash() + "/info/" + kLibraryUtf8 + ".trashinfo"),
              "[Trash Info]\nPath=" + run_ + "/" + kLibraryEscaped + "\n");
    for (const char* made : {"", "/files", "/info"}) {
        struct stat st {};
        ASSERT_EQ(stat((HomeTrash() + made).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "the trash is private: " << made;
    }
}

TEST_F(TrashTest, PathsAreEscapedAndMadeAbsolute) {
    ASSERT_TRUE(std::filesystem::create_directory(run_ + "/a b%"));
    test::WriteNative(run_ + "/a b%/x~y-z_1.ini", "x");
    auto previous = std::filesystem::current_path();
    ASSERT_TRUE(files_.SetCurrentDirectory(run_));
    EXPECT_EQ(files_.MoveToTrash("a b%\\x~y-z_1.ini"), kTrashed);
    std::filesystem::current_path(previous);
    EXPECT_EQ(InfoWithoutDate(HomeTrash() + "/info/x~y-z_1.ini.trashinfo"),
              "[Trash Info]\nPath=" + run_ + "/a%20b%25/x~y-z_1.ini\n");
}

// Nothing in the trash is ever replaced: a name taken there, by a file or by the information
// of one, makes the next file take a numbered name.
TEST_F(TrashTest, ASecondFileOfTheSameNameGetsAnotherName) {
    for (const char* bytes : {"one", "two", "three"}) {
        test::WriteNative(run_ + "/a.b.ini", bytes);
        ASSERT_EQ(files_.MoveToTrash(Gbk("a.b.ini")), kTrashed) << bytes;
    }
    EXPECT_EQ(test::Entries(HomeTrash() + "/files"), (Names{"a.b.ini", "a.2.b.ini", "a.3.b.ini"}));
    EXPECT_EQ(test::ReadNative(HomeTrash() + "/files/a.b.ini"), "one");
    EXPECT_EQ(test::ReadNative(HomeTrash() + "/files/a.2.b.ini"), "two");
    EXPECT_EQ(test::ReadNative(HomeTrash() + "/files/a.3.b.ini"), "three");
    for (const char* name : {"a.b.ini", "a.2.b.ini", "a.3.b.ini"}) {
        EXPECT_EQ(InfoWithoutDate(HomeTrash() + "/info/" + name + ".trashinfo"),
                  "[Trash Info]\nPath=" + run_ + "/a.b.ini\n");
    }

    test::WriteNative(HomeTrash() + "/files/c", "stray file");
    test::WriteNative(HomeTrash() + "/info/c.2.trashinfo", "stray information");
    test::WriteNative(run_ + "/c", "mine");
    ASSERT_EQ(files_.MoveToTrash(Gbk("c")), kTrashed);
    EXPECT_EQ(test::ReadNative(HomeTrash() + "/files/c"), "stray file");
    EXPECT_EQ(test::ReadNative(HomeTrash() + "/info/c.2.trashinfo"), "stray information");
    EXPECT_EQ(test::ReadNative(HomeTrash() + "/files/c.3"), "mine");
}

TEST_F(TrashTest, ALongNameIsShortenedToLeaveRoomForItsInformation) {
    const std::string stem(80, 'x');
    const std::string longName =
        stem + "\xE7\xA7\x98\xE7\xB1\x8D" + stem + ".\xE7\xA7\x98\xE7\xB1\x8D";
    ASSERT_LE(longName.size(), 255u);
    test::WriteNative(run_ + "/" + longName, "long");
    ASSERT_EQ(files_.MoveToTrash(run_ + "/" + tk::Utf8ToGbk(longName).value()), kTrashed);
    Names trashed = test::Entries(HomeTrash() + "/files");
    ASSERT_EQ(trashed.size(), 1u);
    const std::string name = *trashed.begin();
    EXPECT_LE(name.size() + 10, 255u);
    EXPECT_EQ(name.substr(name.size() - 7), ".\xE7\xA7\x98\xE7\xB1\x8D") << "the extension stays";
    EXPECT_TRUE(tk::Utf8ToGbk(name).has_value()) << "cut at a character's start";
    EXPECT_EQ(test::ReadNative(HomeTrash() + "/files/" + name), "long");
}

TEST_F(TrashTest, ALinkGoesToTheTrashAndWhatItNamesStays) {
    test::WriteNative(run_ + "/target.ini", "target");
    ASSERT_EQ(symlink("target.ini", (run_ + "/link.ini").c_str()), 0);
    ASSERT_EQ(files_.MoveToTrash(Gbk("link.ini")), kTrashed);
    EXPECT_EQ(test::Entries(run_), Names{"target.ini"});
    EXPECT_TRUE(std::filesystem::is_symlink(HomeTrash() + "/files/link.ini"));
}

TEST_F(TrashTest, AMissingFileOrADirectoryFailsAndTouchesNothing) {
    EXPECT_EQ(files_.MoveToTrash(Gbk("missing.秘籍")), kFailed);
    ASSERT_TRUE(std::filesystem::create_directory(run_ + "/d.秘籍"));
    EXPECT_EQ(files_.MoveToTrash(Gbk("d.秘籍")), kFailed);
    EXPECT_TRUE(std::filesystem::is_directory(run_ + "/d.秘籍"));
    EXPECT_FALSE(std::filesystem::exists(data_)) << "no trash made for nothing";
}

// The home trash and the program's own folder lie in one data folder, whatever of the
// environment is missing or not an absolute path.
TEST_F(TrashTest, TheHomeTrashLiesBesideTheProgramsOwnFolder) {
    const std::string home = dir_ / "home";
    setenv("HOME", home.c_str(), 1);
    const char* const dataHomes[] = {nullptr, "", "relative/data"};
    for (const char* xdg : dataHomes) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (xdg ? xdg : "(unset)"));
        if (xdg) {
            setenv("XDG_DATA_HOME", xdg, 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::filesystem::remove_all(home);
        test::WriteNative(run_ + "/f.ini", "bytes");
        ASSERT_EQ(files_.MoveToTrash(Gbk("f.ini")), kTrashed);
        const std::filesystem::path own = tk::posix::UserDataDirectory(xdg, home.c_str());
        EXPECT_EQ(own.parent_path(), home + "/.local/share");
        EXPECT_EQ(test::ReadNative((own.parent_path() / "Trash/files/f.ini").string()), "bytes");
    }
}

// No trash can be had: the file stays where it was, with its bytes, for the caller to decide.
TEST_F(TrashTest, WithoutATrashTheFileStays) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"the data folder cannot be made",
         [this] {
             test::WriteNative(dir_ / "blocker", "a file where the data folder would be");
             setenv("XDG_DATA_HOME", (dir_ / "blocker/data").c_str(), 1);
         }},
        {"a file where the information folder belongs",
         [this] {
             ASSERT_TRUE(std::filesystem::create_directories(HomeTrash() + "/files"));
             test::WriteNative(HomeTrash() + "/info", "a file where the folder would be");
         }},
        {"the run directory bind-mounted from beside the data: the move crosses mounts",
         [this] {
             ASSERT_TRUE(std::filesystem::create_directories(data_ + "/games"));
             ASSERT_EQ(mount((data_ + "/games").c_str(), run_.c_str(), nullptr, MS_BIND, nullptr),
                       0)
                 << strerror(errno);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove_all(data_);
        std::filesystem::remove(dir_ / "blocker");
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
        k.prepare();
        test::WriteNative(run_ + "/f.ini", "bytes");
        EXPECT_EQ(files_.MoveToTrash(Gbk("f.ini")), kNoTrash);
        EXPECT_EQ(test::ReadNative(run_ + "/f.ini"), "bytes");
        std::error_code none;
        EXPECT_TRUE(std::filesystem::is_empty(HomeTrash() + "/files", none) || none);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data_, none)) {
            EXPECT_NE(entry.path().extension(), ".trashinfo") << "left behind: " << entry.path();
        }
        umount2(run_.c_str(), MNT_DETACH);  // fails harmlessly where nothing is mounted
        std::filesystem::remove(run_ + "/f.ini");
    }
}

// A file on another mount than the user's data goes to that mount's own trash, at its top
// directory; paths in it are relative to the top directory.
class TopDirectoryTrashTest : public TrashTest {
protected:
    void SetUp() override {
        TrashTest::SetUp();
        ASSERT_TRUE(std::filesystem::create_directory(mount_));
        if (mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=1m") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here (" << strerror(errno) << ")";
        }
        mounted_ = true;
        ASSERT_TRUE(std::filesystem::create_directory(mount_ + "/sub"));
    }
    void TearDown() override {
        if (mounted_) umount2(mount_.c_str(), MNT_DETACH);
        TrashTest::TearDown();
    }

    const std::string mount_ = dir_ / "mnt";
    const std::string uid_ = std::to_string(geteuid());
    bool mounted_ = false;
};

TEST_F(TopDirectoryTrashTest, TheMountsOwnTrashIsUsedOrMade) {
    struct Case {
        const char* name;
        std::function<void(const std::string& top)> prepare;
        std::string trash;  // relative to the top directory; empty: none, the file stays
    };
    auto sharedTrash = [](mode_t mode) {
        return [mode](const std::string& top) {
            mkdir((top + "/.Trash").c_str(), 0777);
            chmod((top + "/.Trash").c_str(), mode);
        };
    };
    const Case cases[] = {
        {"none yet: the user's own is made", [](const std::string&) {}, ".Trash-" + uid_},
        {"the administrator's, sticky", sharedTrash(01777), ".Trash/" + uid_},
        {"the administrator's without the sticky bit is not trusted", sharedTrash(0777),
         ".Trash-" + uid_},
        {"a link in place of the administrator's is not followed",
         [](const std::string& top) {
             mkdir((top + "/elsewhere").c_str(), 0777);
             chmod((top + "/elsewhere").c_str(), 01777);
             symlink("elsewhere", (top + "/.Trash").c_str());
         },
         ".Trash-" + uid_},
        {"the user's own, found again",
         [this](const std::string& top) { mkdir((top + "/.Trash-" + uid_).c_str(), 0700); },
         ".Trash-" + uid_},
        {"a file where the user's would be: none",
         [this](const std::string& top) { test::WriteNative(top + "/.Trash-" + uid_, ""); }, ""},
        {"another user's folder in its place: none",
         [this](const std::string& top) {
             mkdir((top + "/.Trash-" + uid_).c_str(), 0777);
             chown((top + "/.Trash-" + uid_).c_str(), test::kNobody, test::kNobody);
         },
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove_all(mount_ + "/sub");
        for (const auto& entry : std::filesystem::directory_iterator(mount_)) {
            std::filesystem::remove_all(entry.path());
        }
        ASSERT_TRUE(std::filesystem::create_directory(mount_ + "/sub"));
        k.prepare(mount_);
        test::WriteNative(mount_ + "/sub/" + kLibraryUtf8, "lib");

        EXPECT_EQ(files_.MoveToTrash(mount_ + "\\sub\\" + kLibraryGbk),
                  k.trash.empty() ? kNoTrash : kTrashed);
        EXPECT_FALSE(std::filesystem::exists(HomeTrash() + "/files/" + kLibraryUtf8));
        if (k.trash.empty()) {
            EXPECT_EQ(test::ReadNative(mount_ + "/sub/" + kLibraryUtf8), "lib") << "left in place";
            continue;
        }
        EXPECT_TRUE(test::Entries(mount_ + "/sub").empty());
        const std::string trash = mount_ + "/" + k.trash;
        EXPECT_EQ(test::ReadNative(trash + "/files/" + kLibraryUtf8), "lib");
        EXPECT_EQ(InfoWithoutDate(trash + "/info/" + kLibraryUtf8 + ".trashinfo"),
                  "[Trash Info]\nPath=sub/" + kLibraryEscaped + "\n");
        struct stat st {};
        ASSERT_EQ(lstat(trash.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

// A second disk whose top folder belongs to root: a player has no trash there and the file
// stays; where the player may write the top folder, the trash is made there.
TEST_F(TopDirectoryTrashTest, AnotherUsersTopFolderHoldsNoTrashForThePlayer) {
    for (mode_t topMode : {0755, 0777}) {
        SCOPED_TRACE(topMode == 0755 ? "root's top folder" : "a top folder open to all");
        for (const auto& entry : std::filesystem::directory_iterator(mount_)) {
            std::filesystem::remove_all(entry.path());
        }
        ASSERT_EQ(chmod(mount_.c_str(), topMode), 0);
        std::filesystem::create_directories(run_);
        std::filesystem::create_directories(data_);
        ASSERT_TRUE(std::filesystem::create_directory(mount_ + "/games"));
        test::WriteNative(mount_ + "/games/f.ini", "bytes");
        // The player owns the game folder and the data folder, not the mount's top.
        for (const std::string& own : {data_, run_, mount_ + "/games", mount_ + "/games/f.ini"}) {
            ASSERT_EQ(chown(own.c_str(), test::kNobody, test::kNobody), 0) << own;
        }
        const std::string file = mount_ + "\\games\\f.ini";
        int code = test::RunInChild(
            true, [&] { return static_cast<int>(tk::NativeFileSystem().MoveToTrash(file)); });
        const std::string playerTrash = mount_ + "/.Trash-" + std::to_string(test::kNobody);
        if (topMode == 0755) {
            EXPECT_EQ(code, static_cast<int>(kNoTrash));
            EXPECT_EQ(test::ReadNative(mount_ + "/games/f.ini"), "bytes");
            EXPECT_FALSE(std::filesystem::exists(playerTrash));
        } else {
            EXPECT_EQ(code, static_cast<int>(kTrashed));
            EXPECT_EQ(test::ReadNative(playerTrash + "/files/f.ini"), "bytes");
        }
    }
}

}  // namespace
