// The Linux file services against the real file system, failures included.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/unusable_name_checks.h"
#include "tests/unit/test_support.h"
#include "toolkit/files.h"

namespace {

using Names = std::set<std::string>;

using test::kLibraryGbk;
using test::kLibraryUtf8;

class FilesTest : public ::testing::Test {
protected:
    tk::FileSystem& files_ = tk::NativeFileSystem();
    test::TempDir dir_;
    // The path the program builds: directory + "\" + name.
    std::string Gbk(const std::string& name) const { return dir_.Path() + "\\" + name; }
};

TEST_F(FilesTest, WriteReadChineseNameWithBackslashSeparator) {
    ASSERT_TRUE(files_.WriteBytes(Gbk(kLibraryGbk), "[列表]\r\n"));
    EXPECT_EQ(test::Entries(dir_.Path()), Names{kLibraryUtf8});
    EXPECT_EQ(test::ReadNative(dir_ / kLibraryUtf8), "[列表]\r\n");
    EXPECT_EQ(files_.ReadBytes(Gbk(kLibraryGbk)), "[列表]\r\n");
    EXPECT_EQ(files_.ReadBytes(dir_.Path() + "/" + kLibraryGbk), "[列表]\r\n");
    EXPECT_TRUE(files_.Exists(Gbk(kLibraryGbk)));
    EXPECT_TRUE(files_.WriteBytes(Gbk(kLibraryGbk), ""));
    EXPECT_EQ(files_.ReadBytes(Gbk(kLibraryGbk)), "");
}

// "誠" is 0xD5 0x5C in GBK: its trail byte must not split the path.
TEST_F(FilesTest, TrailByte5CIsNotASeparator) {
    const std::string utf8Dir = "\xE8\xAA\xA0";  // 誠
    ASSERT_TRUE(std::filesystem::create_directory(dir_ / utf8Dir));
    ASSERT_TRUE(files_.WriteBytes(Gbk("\xD5\x5C\\\xD5\x5C.ini"), "x"));
    EXPECT_EQ(test::ReadNative(dir_.Path() + "/" + utf8Dir + "/" + utf8Dir + ".ini"), "x");
    EXPECT_EQ(files_.ListFiles(Gbk("\xD5\x5C\\*.ini")), std::vector<std::string>{"\xD5\x5C.ini"});
    auto previous = std::filesystem::current_path();
    EXPECT_TRUE(files_.SetCurrentDirectory(Gbk("\xD5\x5C")));
    EXPECT_TRUE(files_.Exists("\xD5\x5C.ini"));
    std::filesystem::current_path(previous);
}

TEST_F(FilesTest, UnconvertibleNamesFailCleanly) {
    const std::string bad = Gbk("\xFF.ini");
    test::WriteNative(dir_ / "ok.ini", "ok");
    test::ExpectEveryOperationFails(files_, bad, Gbk("ok.ini"));
    EXPECT_TRUE(files_.ListFiles(Gbk("\xFF*")).empty());
    EXPECT_EQ(test::Entries(dir_.Path()), Names{"ok.ini"});
}

// The new content arrives as a new file renamed over the old one: a second name of the old
// file still sees the old bytes, and the permissions carry over.
TEST_F(FilesTest, WriteReplacesAtomicallyKeepingPermissions) {
    test::WriteNative(dir_ / "f.ini", "old");
    chmod((dir_ / "f.ini").c_str(), 0640);
    ASSERT_EQ(link((dir_ / "f.ini").c_str(), (dir_ / "peer").c_str()), 0);
    ASSERT_TRUE(files_.WriteBytes(Gbk("f.ini"), "new"));
    EXPECT_EQ(test::ReadNative(dir_ / "f.ini"), "new");
    EXPECT_EQ(test::ReadNative(dir_ / "peer"), "old");
    struct stat st {};
    ASSERT_EQ(stat((dir_ / "f.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::Entries(dir_.Path()), (Names{"f.ini", "peer"}));
}

TEST_F(FilesTest, WriteThroughASymbolicLinkKeepsTheLink) {
    test::WriteNative(dir_ / "real.ini", "old");
    ASSERT_EQ(symlink("real.ini", (dir_ / "link.ini").c_str()), 0);
    ASSERT_TRUE(files_.WriteBytes(Gbk("link.ini"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.ini"));
    EXPECT_EQ(test::ReadNative(dir_ / "real.ini"), "new");
}

// Each failed write leaves the old bytes and no temporary file behind.
class FailedWriteTest : public FilesTest {
protected:
    void ExpectUntouched(const std::string& dir, const std::string& name,
                         const std::string& bytes) {
        EXPECT_EQ(test::ReadNative(dir + "/" + name), bytes);
        EXPECT_EQ(test::Entries(dir), Names{name});
    }
};

TEST_F(FailedWriteTest, ReadOnlyTargetEvenForRoot) {
    test::WriteNative(dir_ / "f.ini", "old");
    chmod((dir_ / "f.ini").c_str(), 0444);
    EXPECT_EQ(files_.WriteBytes(Gbk("f.ini"), "new").error, tk::FileError::kReadOnly);
    ExpectUntouched(dir_.Path(), "f.ini", "old");
}

// A folder that turns read-only while the program runs (a medium remounted read-only).
TEST_F(FailedWriteTest, ReadOnlyMountRefusesReplacingAndCreatingAsReadOnly) {
    const std::string shared = dir_ / "shared";
    ASSERT_TRUE(std::filesystem::create_directory(shared));
    test::WriteNative(shared + "/f.ini", "old");
    if (mount(shared.c_str(), shared.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "cannot bind-mount here (" << strerror(errno) << ")";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{shared};
    ASSERT_EQ(mount(nullptr, shared.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
        << strerror(errno);
    EXPECT_EQ(files_.WriteBytes(shared + "\\f.ini", "new").error, tk::FileError::kReadOnly);
    EXPECT_EQ(files_.WriteBytes(shared + "\\g.ini", "new").error, tk::FileError::kReadOnly);
    ExpectUntouched(shared, "f.ini", "old");
}

TEST_F(FailedWriteTest, ReadOnlyTargetOfAnotherUserInAWritableDirectory) {
    const std::string open = dir_ / "open";
    ASSERT_TRUE(std::filesystem::create_directory(open));
    chmod(open.c_str(), 0777);
    test::WriteNative(open + "/f.ini", "old");
    chmod((open + "/f.ini").c_str(), 0444);
    ASSERT_EQ(chown((open + "/f.ini").c_str(), test::kNobody, test::kNobody), 0);
    int code = test::RunInChild(
        true, [&] { return tk::NativeFileSystem().WriteBytes(open + "\\f.ini", "new") ? 1 : 0; });
    EXPECT_EQ(code, 0);
    ExpectUntouched(open, "f.ini", "old");
}

TEST_F(FailedWriteTest, DirectoryNotWritable) {
    const std::string locked = dir_ / "locked";
    ASSERT_TRUE(std::filesystem::create_directory(locked));
    test::WriteNative(locked + "/f.ini", "old");
    chmod((locked + "/f.ini").c_str(), 0666);  // the file itself could be written in place
    chmod(locked.c_str(), 0555);
    int code = test::RunInChild(true, [&] {
        tk::FileSystem& files = tk::NativeFileSystem();
        bool replaced = static_cast<bool>(files.WriteBytes(locked + "\\f.ini", "new"));
        bool created = static_cast<bool>(files.WriteBytes(locked + "\\g.ini", "new"));
        return replaced || created ? 1 : 0;
    });
    EXPECT_EQ(code, 0);
    ExpectUntouched(locked, "f.ini", "old");
}

// A file-size limit makes writes fail the way a full disk does.
TEST_F(FailedWriteTest, DiskFullByFileSizeLimit) {
    test::WriteNative(dir_ / "f.ini", "old");
    auto writeUnderLimit = [&](size_t bytes) {
        return test::RunInChild(false, [&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, 4096};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
            return tk::NativeFileSystem().WriteBytes(dir_.Path() + "\\f.ini",
                                                     std::string(bytes, 'n'))
                       ? 1
                       : 0;
        });
    };
    EXPECT_EQ(writeUnderLimit(64 * 1024), 0);
    ExpectUntouched(dir_.Path(), "f.ini", "old");
    EXPECT_EQ(writeUnderLimit(100), 1);  // the limit is what made it fail
    EXPECT_EQ(test::ReadNative(dir_ / "f.ini"), std::string(100, 'n'));
}

TEST_F(FailedWriteTest, DiskFullOnASmallFileSystem) {
    const std::string small = dir_ / "small";
    ASSERT_TRUE(std::filesystem::create_directory(small));
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << strerror(errno)
                     << "); DiskFullByFileSizeLimit covers a full disk";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};
    const std::string old(8 * 1024, 'o');
    test::WriteNative(small + "/f.ini", old);
    EXPECT_EQ(files_.WriteBytes(small + "\\f.ini", std::string(256 * 1024, 'n')).error,
              tk::FileError::kDiskFull);
    ExpectUntouched(small, "f.ini", old);
}

TEST_F(FailedWriteTest, MissingDirectoryOrDirectoryTarget) {
    EXPECT_EQ(files_.WriteBytes(Gbk("missing\\f.ini"), "x").error, tk::FileError::kNoFolder);
    ASSERT_TRUE(std::filesystem::create_directory(dir_ / "d.ini"));
    EXPECT_FALSE(files_.WriteBytes(Gbk("d.ini"), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "d.ini"));
    EXPECT_EQ(test::Entries(dir_.Path()), Names{"d.ini"});
}

TEST_F(FilesTest, DeleteFilesOnly) {
    test::WriteNative(dir_ / "f", "x");
    std::filesystem::create_directory(dir_ / "d");
    EXPECT_TRUE(files_.Delete(Gbk("f")));
    EXPECT_FALSE(files_.Delete(Gbk("f")));
    EXPECT_FALSE(files_.Delete(Gbk("d")));
    EXPECT_EQ(test::Entries(dir_.Path()), Names{"d"});
    EXPECT_TRUE(files_.Exists(Gbk("d")));
    EXPECT_FALSE(files_.Exists(Gbk("f")));
}

TEST_F(FilesTest, RenameNeverReplaces) {
    test::WriteNative(dir_ / "a", "A");
    test::WriteNative(dir_ / "b", "B");
    EXPECT_FALSE(files_.Rename(Gbk("a"), Gbk("b")));
    EXPECT_EQ(test::ReadNative(dir_ / "a"), "A");
    EXPECT_EQ(test::ReadNative(dir_ / "b"), "B");
    EXPECT_TRUE(files_.Rename(Gbk("a"), Gbk(kLibraryGbk)));
    EXPECT_EQ(test::Entries(dir_.Path()), (Names{"b", kLibraryUtf8}));
    EXPECT_EQ(test::ReadNative(dir_ / kLibraryUtf8), "A");
    EXPECT_FALSE(files_.Rename(Gbk("a"), Gbk("c")));  // source gone
}

TEST_F(FilesTest, ListFilesBareSortedNamesOfMatchingFilesOnly) {
    for (const std::string& name : {kLibraryUtf8, std::string("b.\xE7\xA7\x98\xE7\xB1\x8D"),
                                    std::string("A.\xE7\xA7\x98\xE7\xB1\x8D"), std::string("c.txt"),
                                    std::string("\xE7\xA7\x98.\xE7\xA7\x98\xE7\xB1\x8D")}) {
        test::WriteNative(dir_ / name, "");
    }
    // Not offered: a directory, names that are not UTF-8 or have no GBK spelling.
    std::filesystem::create_directory(dir_ / "d.\xE7\xA7\x98\xE7\xB1\x8D");
    test::WriteNative(dir_ / "\xFF\xFE.\xE7\xA7\x98\xE7\xB1\x8D", "");
    test::WriteNative(dir_ / "\xF0\x9F\x98\x80.\xE7\xA7\x98\xE7\xB1\x8D", "");
    // A link to a file is a file.
    ASSERT_EQ(symlink("c.txt", (dir_ / "e.\xE7\xA7\x98\xE7\xB1\x8D").c_str()), 0);

    using List = std::vector<std::string>;
    EXPECT_EQ(files_.ListFiles(Gbk("*.秘籍")),
              (List{"A.秘籍", "b.秘籍", "e.秘籍", "秘.秘籍", kLibraryGbk}));
    EXPECT_EQ(files_.ListFiles(dir_.Path() + "/?.秘籍"),
              (List{"A.秘籍", "b.秘籍", "e.秘籍", "秘.秘籍"}));
    EXPECT_EQ(files_.ListFiles(Gbk("*.TXT")), List{"c.txt"});
    EXPECT_EQ(files_.ListFiles(Gbk("C.txt")), List{"c.txt"});
    EXPECT_TRUE(files_.ListFiles(Gbk("*.none")).empty());
    EXPECT_TRUE(files_.ListFiles(Gbk("missing\\*")).empty());

    tk::FileFinder finder(files_);
    EXPECT_EQ(finder.Next(Gbk("*.txt")), "c.txt");
    EXPECT_EQ(finder.Next(""), "");
}

// Files of the program's own that a crash left: only old regular files directly in the
// directory, whose names have the exact form the program gives them, go.
class StaleWriteFilesTest : public FilesTest {
protected:
    static constexpr int kMinAge = 60;
    static constexpr int kOld = 3600;

    // Sets the modification time of the name itself (not of what a link names) to `seconds`
    // ago.
    static void Age(const std::string& path, int seconds) {
        timespec times[2] = {};
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }
};

TEST_F(StaleWriteFilesTest, OnlyOldTemporaryFilesGo) {
    enum class Kind { kFile, kDirectory, kLink };
    struct Entry {
        std::string name;
        Kind kind;
        int age;
        bool removed;
    };
    const Entry entries[] = {
        {".qw-write-0a1b2c3d", Kind::kFile, kOld, true},
        {".qw-write-00000000", Kind::kFile, kMinAge + 5, true},
        {".qw-probe-4242", Kind::kFile, kOld, true},              // start-up killed while probing
        {".qw-write-5e6f7a8b", Kind::kFile, kMinAge - 5, false},  // a write may still own it
        {".qw-probe-4343", Kind::kFile, kMinAge - 5, false},
        {".qw-write-0000d1d1", Kind::kDirectory, kOld, false},
        {".qw-write-00001111", Kind::kLink, kOld, false},
        // A player's files whose names merely begin like ours.
        {".qw-write-\xE7\xA7\x98\xE7\xB1\x8D", Kind::kFile, kOld, false},  // 秘籍
        {".qw-write-", Kind::kFile, kOld, false},
        {".qw-write-notes.txt", Kind::kFile, kOld, false},
        {".qw-write-0a1b2c3d.bak", Kind::kFile, kOld, false},
        {".qw-probe-notes", Kind::kFile, kOld, false},
        {"qw-write-x", Kind::kFile, kOld, false},
        {".qw-writer", Kind::kFile, kOld, false},
        {"a.qw-write-1", Kind::kFile, kOld, false},
        {".QW-WRITE-0000BEEF", Kind::kFile, kOld, false},
        {"target.ini", Kind::kFile, kOld, false},
    };
    Names kept;
    for (const Entry& entry : entries) {
        const std::string path = dir_ / entry.name;
        if (entry.kind == Kind::kFile) {
            test::WriteNative(path, "x");
        } else if (entry.kind == Kind::kDirectory) {
            ASSERT_TRUE(std::filesystem::create_directory(path));
        } else {
            ASSERT_EQ(symlink("target.ini", path.c_str()), 0);
        }
        Age(path, entry.age);
        if (!entry.removed) kept.insert(entry.name);
    }
    // Only directly in the directory.
    test::WriteNative(dir_ / ".qw-write-0000d1d1/.qw-write-00000000", "x");
    Age(dir_ / ".qw-write-0000d1d1/.qw-write-00000000", kOld);
    Age(dir_ / ".qw-write-0000d1d1", kOld);

    EXPECT_EQ(files_.RemoveStaleWriteFiles(dir_.Path(), kMinAge), 3);
    EXPECT_EQ(test::Entries(dir_.Path()), kept);
    EXPECT_EQ(test::Entries(dir_ / ".qw-write-0000d1d1"), Names{".qw-write-00000000"});
    EXPECT_EQ(test::ReadNative(dir_ / "target.ini"), "x");
    EXPECT_EQ(files_.RemoveStaleWriteFiles(dir_.Path(), kMinAge), 0);
}

TEST_F(StaleWriteFilesTest, DirectoryNamedInGbk) {
    const std::string utf8Dir = dir_ / "\xE7\xA7\x98\xE7\xB1\x8D\xE5\xBA\x93";  // 秘籍库
    ASSERT_TRUE(std::filesystem::create_directory(utf8Dir));
    test::WriteNative(utf8Dir + "/.qw-write-00000001", "x");
    Age(utf8Dir + "/.qw-write-00000001", kOld);
    EXPECT_EQ(files_.RemoveStaleWriteFiles(Gbk("秘籍库") + "\\", kMinAge), 1);
    EXPECT_TRUE(test::Entries(utf8Dir).empty());

    EXPECT_EQ(files_.RemoveStaleWriteFiles(Gbk("missing"), kMinAge), 0);
    EXPECT_EQ(files_.RemoveStaleWriteFiles(Gbk("\xFF"), kMinAge), 0);
}

// A write killed halfway (here by the file-size limit's signal) leaves its temporary file;
// the cleaner knows it by the writer's own name for it, once it is old enough.
TEST_F(StaleWriteFilesTest, WriteKilledHalfwayLeavesAFileTheCleanerRemoves) {
    test::WriteNative(dir_ / "f.ini", "old");
    int code = test::RunInChild(false, [&] {
        signal(SIGXFSZ, SIG_DFL);
        rlimit noCore{0, 0};
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_CORE, &noCore) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        tk::NativeFileSystem().WriteBytes(dir_.Path() + "\\f.ini", std::string(64 * 1024, 'n'));
        return 0;
    });
    ASSERT_EQ(code, -1) << "the write was not killed";
    Names left = test::Entries(dir_.Path());
    ASSERT_EQ(left.size(), 2u);
    left.erase("f.ini");
    const std::string temp = *left.begin();
    EXPECT_EQ(temp.rfind(".qw-write-", 0), 0u) << temp;

    EXPECT_EQ(files_.RemoveStaleWriteFiles(dir_.Path(), kMinAge), 0);
    Age(dir_ / temp, kOld);
    EXPECT_EQ(files_.RemoveStaleWriteFiles(dir_.Path(), kMinAge), 1);
    EXPECT_EQ(test::Entries(dir_.Path()), Names{"f.ini"});
    EXPECT_EQ(test::ReadNative(dir_ / "f.ini"), "old");
}

TEST_F(FilesTest, RunDirectoryIsTheExecutablesDirectory) {
    std::string dir = files_.RunDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_EQ(dir, std::filesystem::canonical("/proc/self/exe").parent_path().string());
    EXPECT_TRUE(files_.Exists(dir + "\\" +
                              std::filesystem::canonical("/proc/self/exe").filename().string()));
}

TEST_F(FilesTest, SetCurrentDirectoryMakesRelativeNamesLandThere) {
    auto previous = std::filesystem::current_path();
    ASSERT_TRUE(files_.SetCurrentDirectory(dir_.Path()));
    EXPECT_TRUE(files_.WriteBytes("rel.ini", "x"));
    std::filesystem::current_path(previous);
    EXPECT_EQ(test::ReadNative(dir_ / "rel.ini"), "x");
    EXPECT_FALSE(files_.SetCurrentDirectory(Gbk("missing")));
}

}  // namespace
