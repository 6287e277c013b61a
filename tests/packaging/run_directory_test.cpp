// The choice between the executable's folder and the user's data folder.
#include "toolkit/posix/run_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using tk::posix::CanCreateFilesIn;
using tk::posix::ChooseRunDirectory;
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

TEST_F(RunDirectoryTest, WritableExecutableFolderIsKeptAndNoUserFolderIsMade) {
    EXPECT_EQ(ChooseRunDirectory(ExeDir(), UserDir()), ExeDir());
    EXPECT_FALSE(fs::exists(base_ / "data"));
    EXPECT_TRUE(fs::is_empty(ExeDir())) << "the probe file must be removed";
}

TEST_F(RunDirectoryTest, UnwritableExecutableFolderGivesTheUserFolderCreatedWithItsParents) {
    EXPECT_EQ(ChooseRunDirectory(kUnwritableDir, UserDir()), UserDir());
    ASSERT_TRUE(fs::is_directory(UserDir()));
    EXPECT_TRUE(fs::is_empty(UserDir()));
    // Created private to the user, as the data folder convention asks.
    EXPECT_EQ(fs::status(UserDir()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(RunDirectoryTest, ExistingUserFolderIsUsedAsItIs) {
    fs::create_directories(UserDir());
    fs::path kept = fs::path(UserDir()) / "kept.ini";
    std::ofstream(kept) << "x";
    EXPECT_EQ(ChooseRunDirectory(kUnwritableDir, UserDir()), UserDir());
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(RunDirectoryTest, WhenNeitherFolderIsUsableTheExecutableFolderStays) {
    EXPECT_EQ(ChooseRunDirectory(kUnwritableDir, kUnwritableDir + "/qingwu"), kUnwritableDir);
    // A user folder path blocked by a regular file.
    fs::path blocker = base_ / "file";
    std::ofstream(blocker) << "x";
    EXPECT_EQ(ChooseRunDirectory(kUnwritableDir, (blocker / "qingwu").string()), kUnwritableDir);
}

TEST_F(RunDirectoryTest, ProbeTellsFoldersThatTakeFiles) {
    EXPECT_TRUE(CanCreateFilesIn(ExeDir()));
    EXPECT_TRUE(fs::is_empty(ExeDir()));
    EXPECT_FALSE(CanCreateFilesIn(kUnwritableDir));
    EXPECT_FALSE(CanCreateFilesIn((base_ / "missing").string()));
}

TEST(UserDataDirectoryTest, FollowsXdgDataHomeOrFallsBackToHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/alice", "/home/alice", "/data/alice/qingwu"},
        {nullptr, "/home/alice", "/home/alice/.local/share/qingwu"},
        {"", "/home/alice", "/home/alice/.local/share/qingwu"},
        // A relative XDG_DATA_HOME is invalid by the convention and ignored.
        {"relative/dir", "/home/alice", "/home/alice/.local/share/qingwu"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserDataDirectory(c.xdg, c.home), c.expected)
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(UserDataDirectoryTest, WithoutHomeUsesTheAccountsHomeFolder) {
    std::string dir = UserDataDirectory(nullptr, nullptr);
    EXPECT_EQ(fs::path(dir).filename(), "qingwu");
    EXPECT_TRUE(fs::path(dir).is_absolute()) << dir;
    EXPECT_NE(dir, "/.local/share/qingwu");
}

}  // namespace
