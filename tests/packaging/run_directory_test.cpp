// The choice between the executable's folder and the user's data folder, how an installed
// copy is told from a portable one, and the data folder the program and the trash share.
#include "toolkit/posix/run_directory.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "toolkit/posix/data_home.h"

namespace fs = std::filesystem;
using tk::posix::CanCreateFilesIn;
using tk::posix::ChooseRunDirectory;
using tk::posix::DataHome;
using tk::posix::IsInstalledCopy;
using tk::posix::UserDataDirectory;

namespace {

// /proc refuses new files even to root, which mode bits and a chmod'ed folder would not.
const std::string kUnwritableDir = "/proc";

class RunDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() /
                ("qw-run-dir-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_ / "exe");
    }
    void TearDown() override { fs::remove_all(base_); }

    std::string ExeDir() const { return (base_ / "exe").string(); }
    std::string UserDir() const { return (base_ / "data" / "deep" / "qingwu").string(); }

    fs::path base_;
};

TEST_F(RunDirectoryTest, PortableCopyInAWritableFolderKeepsItAndMakesNoUserFolder) {
    EXPECT_EQ(ChooseRunDirectory(ExeDir(), false, UserDir()), ExeDir());
    EXPECT_FALSE(fs::exists(base_ / "data"));
    EXPECT_TRUE(fs::is_empty(ExeDir())) << "the probe file must be removed";
}

TEST_F(RunDirectoryTest, InstalledCopyUsesTheUserFolderEvenWhereItCouldWrite) {
    EXPECT_EQ(ChooseRunDirectory(ExeDir(), true, UserDir()), UserDir());
    EXPECT_TRUE(fs::is_directory(UserDir()));
    EXPECT_TRUE(fs::is_empty(ExeDir())) << "nothing is written beside an installed copy";
}

TEST_F(RunDirectoryTest, UnwritableFolderGivesTheUserFolderCreatedWithItsParents) {
    for (bool installed : {false, true}) {
        fs::remove_all(base_ / "data");
        EXPECT_EQ(ChooseRunDirectory(kUnwritableDir, installed, UserDir()), UserDir());
        ASSERT_TRUE(fs::is_directory(UserDir()));
        EXPECT_TRUE(fs::is_empty(UserDir()));
        // Created private to the user, as the data folder convention asks.
        EXPECT_EQ(fs::status(UserDir()).permissions() & fs::perms::all, fs::perms::owner_all);
    }
}

TEST_F(RunDirectoryTest, ExistingUserFolderIsUsedAsItIs) {
    fs::create_directories(UserDir());
    fs::path kept = fs::path(UserDir()) / "kept.ini";
    std::ofstream(kept) << "x";
    EXPECT_EQ(ChooseRunDirectory(kUnwritableDir, false, UserDir()), UserDir());
    EXPECT_EQ(ChooseRunDirectory(ExeDir(), true, UserDir()), UserDir());
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(RunDirectoryTest, WhenTheUserFolderCannotBeMadeAPortableCopyStaysAndAnInstalledOneDoesNot) {
    // A user folder path blocked by a regular file.
    fs::path blocker = base_ / "file";
    std::ofstream(blocker) << "x";
    const std::string blocked = (blocker / "qingwu").string();
    EXPECT_EQ(ChooseRunDirectory(kUnwritableDir, false, kUnwritableDir + "/qingwu"),
              kUnwritableDir);
    EXPECT_EQ(ChooseRunDirectory(kUnwritableDir, false, blocked), kUnwritableDir);
    // Its writes fail there, but an installed copy never falls back to its program folder.
    EXPECT_EQ(ChooseRunDirectory(ExeDir(), true, blocked), blocked);
    EXPECT_TRUE(fs::is_empty(ExeDir()));
}

TEST_F(RunDirectoryTest, LookingOnlyChoosesAsAStartDoesButMakesNoFolder) {
    struct Case {
        const char* name;
        bool unwritableExe;
        bool installed;
        bool userExists;
        bool expectUser;  // else the executable's folder
    };
    for (const Case& k : {Case{"portable, writable", false, false, true, false},
                          Case{"portable, read-only, data folder made", true, false, true, true},
                          Case{"portable, read-only, no data folder yet", true, false, false, false},
                          Case{"installed, data folder made", false, true, true, true},
                          Case{"installed, no data folder yet", false, true, false, true}}) {
        SCOPED_TRACE(k.name);
        fs::remove_all(base_ / "data");
        if (k.userExists) fs::create_directories(UserDir());
        const std::string exe = k.unwritableExe ? kUnwritableDir : ExeDir();
        EXPECT_EQ(ChooseRunDirectory(exe, k.installed, UserDir(), true),
                  k.expectUser ? UserDir() : exe);
        EXPECT_EQ(fs::exists(base_ / "data"), k.userExists) << "no folder is made";
        EXPECT_TRUE(fs::is_empty(ExeDir()));
        if (k.userExists) {
            EXPECT_TRUE(fs::is_empty(UserDir())) << "the probe leaves nothing";
            // Where a copy runs, a start chooses the same.
            EXPECT_EQ(ChooseRunDirectory(exe, k.installed, UserDir()),
                      k.expectUser ? UserDir() : exe);
        }
    }
}

TEST_F(RunDirectoryTest, InstalledCopiesAreKnownByTheirFolderOrTheInstallMarker) {
    const std::string kMarker = "../share/qingwu/installed";
    // <prefix>/bin with the marker the install rules leave, and a prefix without it.
    auto MakePrefix = [&](const std::string& name, bool marker) {
        fs::create_directories(base_ / name / "bin");
        if (marker) {
            fs::create_directories(base_ / name / "share/qingwu");
            std::ofstream(base_ / name / "share/qingwu/installed") << "x";
        }
        return (base_ / name / "bin").string();
    };
    const std::string installedPrefix = MakePrefix("prefix", true);
    const std::string plainPrefix = MakePrefix("plain", false);
    fs::create_directories(base_ / "dir/bin");
    fs::create_directories(base_ / "dir/share/qingwu/installed");  // a folder, not the marker
    const std::string markerIsAFolder = (base_ / "dir/bin").string();
    struct Case {
        std::string exeDir;
        bool installed;
    };
    const Case cases[] = {
        {"/usr/bin", true},
        {"/usr/local/bin", true},
        {"/usr/games", true},
        {"/opt/qingwu", true},
        {"/opt", true},
        {"/snap/qingwu/12/usr/bin", true},
        {"/bin", true},
        // Folders that only begin with the same letters, and the user's own folders.
        {"/usr2/bin", false},
        {"/optical/qingwu", false},
        {"/home/alice/opt/qingwu", false},
        {"/home/alice/usr/bin", false},
        {ExeDir(), false},
        {installedPrefix, true},
        {plainPrefix, false},
        {markerIsAFolder, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInstalledCopy(c.exeDir, kMarker), c.installed) << c.exeDir;
    }
    // A copy of the installed program in a folder of the user's is portable.
    fs::copy_file(base_ / "prefix/share/qingwu/installed", base_ / "exe/installed");
    EXPECT_FALSE(IsInstalledCopy(ExeDir(), kMarker));
    // No program folders: the marker alone decides.
    EXPECT_FALSE(IsInstalledCopy("/usr/bin", kMarker, {}));
    EXPECT_TRUE(IsInstalledCopy(installedPrefix, kMarker, {}));
}

TEST(InstalledCopyTest, ThisBuildLooksForTheMarkerItsInstallRulesLeave) {
    // The marker of an install into a prefix of the tests' own, found from its bin/.
    fs::path prefix = fs::temp_directory_path() / ("qw-marker-" + std::to_string(getpid()));
    fs::create_directories(prefix / "bin");
    EXPECT_FALSE(IsInstalledCopy((prefix / "bin").string()));
    fs::create_directories(prefix / "share/qingwu");
    std::ofstream(prefix / "share/qingwu/installed") << "x";
    EXPECT_TRUE(IsInstalledCopy((prefix / "bin").string()));
    fs::remove_all(prefix);
}

TEST_F(RunDirectoryTest, ProbeTellsFoldersThatTakeFiles) {
    EXPECT_TRUE(CanCreateFilesIn(ExeDir()));
    EXPECT_TRUE(fs::is_empty(ExeDir()));
    EXPECT_FALSE(CanCreateFilesIn(kUnwritableDir));
    EXPECT_FALSE(CanCreateFilesIn((base_ / "missing").string()));
}

// The account's home folder from the user database, as the fallback for a missing one.
std::string AccountHome() {
    const passwd* user = getpwuid(geteuid());
    return user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : "";
}

TEST(DataHomeTest, TakesOnlyAbsoluteFoldersFromTheEnvironment) {
    const std::string account = AccountHome();
    ASSERT_FALSE(account.empty()) << "the tests' account has no home folder";
    const std::string accountData = account + "/.local/share";
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/alice", "/home/alice", "/data/alice"},
        {"/data/alice", "relative/home", "/data/alice"},
        {nullptr, "/home/alice", "/home/alice/.local/share"},
        {"", "/home/alice", "/home/alice/.local/share"},
        // A relative XDG_DATA_HOME is invalid by the convention and ignored.
        {"relative/dir", "/home/alice", "/home/alice/.local/share"},
        {"./data", "/home/alice", "/home/alice/.local/share"},
        // A home that is not an absolute folder gives way to the account's.
        {nullptr, "relative/home", accountData},
        {nullptr, ".", accountData},
        {nullptr, "", accountData},
        {nullptr, nullptr, accountData},
        {"relative/dir", "relative/home", accountData},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataHome(c.xdg, c.home), c.expected)
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)")
            << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

TEST(UserDataDirectoryTest, IsTheProgramsFolderInTheDataHome) {
    struct Case {
        const char* xdg;
        const char* home;
    };
    const Case cases[] = {{"/data/alice", "/home/alice"},
                          {nullptr, "/home/alice"},
                          {"relative/dir", "relative/home"},
                          {nullptr, nullptr}};
    for (const Case& c : cases) {
        const std::string dir = UserDataDirectory(c.xdg, c.home);
        EXPECT_EQ(dir, DataHome(c.xdg, c.home) + "/qingwu");
        EXPECT_TRUE(fs::path(dir).is_absolute()) << dir;
        EXPECT_NE(dir, "/.local/share/qingwu");
    }
}

TEST_F(RunDirectoryTest, WithoutADataFolderEveryCopyStaysInItsOwnFolder) {
    for (bool installed : {false, true}) {
        EXPECT_EQ(ChooseRunDirectory(ExeDir(), installed, ""), ExeDir());
        EXPECT_EQ(ChooseRunDirectory(kUnwritableDir, installed, ""), kUnwritableDir);
    }
    EXPECT_TRUE(fs::is_empty(ExeDir()));
}

}  // namespace
