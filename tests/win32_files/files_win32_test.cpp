// The Windows file services against a real Windows file system (run under Wine): GBK names
// through the W APIs, crash-safe replacement and its failures, listing, rename, delete, the
// recycle bin.
#include <windows.h>
#undef SetCurrentDirectory
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/unusable_name_checks.h"
#include "toolkit/files.h"

namespace {

using Names = std::set<std::wstring>;
using List = std::vector<std::string>;

const std::string kLibraryGbk = "秘籍库1.秘籍";
const std::wstring kLibraryWide =
    L"\x79D8\x7C4D\x5E93"
    L"1."
    L"\x79D8\x7C4D";

// A fresh directory under the temporary folder, removed with everything in it. Its path is
// plain ASCII, so GBK and UTF-16 spell it alike.
class TempDir {
public:
    TempDir() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        for (unsigned n = GetTickCount(); path_.empty(); ++n) {
            std::wstring candidate = std::wstring(base) + L"qw-files-" + std::to_wstring(n);
            if (CreateDirectoryW(candidate.c_str(), nullptr)) path_ = candidate;
        }
    }
    ~TempDir() { RemoveTree(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& Wide() const { return path_; }
    std::string Gbk() const { return std::string(path_.begin(), path_.end()); }

private:
    static void RemoveTree(const std::wstring& dir) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                std::wstring path = dir + L"\\" + name;
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(path);
                } else {
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(dir.c_str());
    }

    std::wstring path_;
};

Names Entries(const std::wstring& dir) {
    Names names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

void WriteNative(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadNative(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

class FilesWin32Test : public ::testing::Test {
protected:
    tk::FileSystem& files_ = tk::NativeFileSystem();
    TempDir dir_;
    // The path the program builds: directory + "\" + name.
    std::string Gbk(const std::string& name) const { return dir_.Gbk() + "\\" + name; }
    std::wstring Wide(const std::wstring& name) const { return dir_.Wide() + L"\\" + name; }
};

TEST_F(FilesWin32Test, ChineseNamesBecomeTheirUtf16Names) {
    ASSERT_TRUE(files_.WriteBytes(Gbk(kLibraryGbk), "[列表]\r\n"));
    EXPECT_EQ(Entries(dir_.Wide()), Names{kLibraryWide});
    EXPECT_EQ(ReadNative(Wide(kLibraryWide)), "[列表]\r\n");
    EXPECT_EQ(files_.ReadBytes(Gbk(kLibraryGbk)), "[列表]\r\n");
    EXPECT_EQ(files_.ReadBytes(dir_.Gbk() + "/" + kLibraryGbk), "[列表]\r\n");
    EXPECT_TRUE(files_.Exists(Gbk(kLibraryGbk)));
}

// "誠" is 0xD5 0x5C in GBK: its trail byte is a backslash and must not split the path.
TEST_F(FilesWin32Test, TrailByte5CIsNotASeparator) {
    ASSERT_TRUE(CreateDirectoryW(Wide(L"\x8AA0").c_str(), nullptr));
    ASSERT_TRUE(files_.WriteBytes(Gbk("\xD5\x5C\\\xD5\x5C.ini"), "x"));
    EXPECT_EQ(ReadNative(Wide(L"\x8AA0\\\x8AA0.ini")), "x");
    EXPECT_EQ(files_.ListFiles(Gbk("\xD5\x5C\\*.ini")), List{"\xD5\x5C.ini"});
}

TEST_F(FilesWin32Test, UnconvertibleNamesFailCleanly) {
    WriteNative(Wide(L"ok.ini"), "ok");
    for (const std::string& bad : {Gbk("\xFF.ini"), Gbk("a\x81"), Gbk("a") + '\0' + "b"}) {
        test::ExpectEveryOperationFails(files_, bad, Gbk("ok.ini"));
    }
    EXPECT_EQ(Entries(dir_.Wide()), Names{L"ok.ini"});
}

TEST_F(FilesWin32Test, ReplacementKeepsHiddenAttributeAndLeavesNoTemporaryFile) {
    WriteNative(Wide(L"f.ini"), "old");
    SetFileAttributesW(Wide(L"f.ini").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(files_.WriteBytes(Gbk("f.ini"), "new"));
    EXPECT_EQ(ReadNative(Wide(L"f.ini")), "new");
    EXPECT_TRUE(GetFileAttributesW(Wide(L"f.ini").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Entries(dir_.Wide()), Names{L"f.ini"});
}

// Each failed write leaves the old bytes and no temporary file behind.
TEST_F(FilesWin32Test, FailedWritesKeepTheOldFile) {
    WriteNative(Wide(L"f.ini"), "old");

    SetFileAttributesW(Wide(L"f.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(files_.WriteBytes(Gbk("f.ini"), "new").error, tk::FileError::kReadOnly);
    SetFileAttributesW(Wide(L"f.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadNative(Wide(L"f.ini")), "old");

    // Another program (an editor, a game) holds the file open without letting it be deleted.
    HANDLE held = CreateFileW(Wide(L"f.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(files_.WriteBytes(Gbk("f.ini"), "new")) << "file held open by another";
    CloseHandle(held);
    EXPECT_EQ(ReadNative(Wide(L"f.ini")), "old");

    EXPECT_EQ(files_.WriteBytes(Gbk("missing\\f.ini"), "x").error, tk::FileError::kNoFolder);
    ASSERT_TRUE(CreateDirectoryW(Wide(L"d.ini").c_str(), nullptr));
    EXPECT_FALSE(files_.WriteBytes(Gbk("d.ini"), "x")) << "directory in the way";

    EXPECT_EQ(Entries(dir_.Wide()), (Names{L"f.ini", L"d.ini"}));
}

// Wine maps names to the Unix locale's code page: started in one without Chinese characters
// (the test's runner sets QW_EXPECT_NO_CHINESE_NAMES then), it cannot make such names.
TEST_F(FilesWin32Test, ChineseNamesFailAsUnnamableWhereTheLocaleCannotSpellThem) {
    const bool noChinese = GetEnvironmentVariableW(L"QW_EXPECT_NO_CHINESE_NAMES", nullptr, 0) > 0;
    EXPECT_EQ(files_.CanNameFiles(dir_.Gbk()), !noChinese);
    const tk::WriteResult chinese = files_.WriteBytes(Gbk(kLibraryGbk), "x");
    EXPECT_EQ(chinese.error, noChinese ? tk::FileError::kUnnamable : tk::FileError::kNone);
    ASSERT_TRUE(files_.WriteBytes(Gbk("plain.ini"), "y"));
    EXPECT_EQ(Entries(dir_.Wide()),
              noChinese ? Names{L"plain.ini"} : (Names{L"plain.ini", kLibraryWide}));
}

TEST_F(FilesWin32Test, DeleteFilesOnlyAndRenameNeverReplaces) {
    WriteNative(Wide(L"a"), "A");
    WriteNative(Wide(L"b"), "B");
    ASSERT_TRUE(CreateDirectoryW(Wide(L"d").c_str(), nullptr));
    EXPECT_FALSE(files_.Delete(Gbk("d")));
    EXPECT_FALSE(files_.Rename(Gbk("a"), Gbk("b")));
    EXPECT_EQ(ReadNative(Wide(L"b")), "B");
    EXPECT_TRUE(files_.Rename(Gbk("a"), Gbk(kLibraryGbk)));
    EXPECT_EQ(ReadNative(Wide(kLibraryWide)), "A");
    EXPECT_FALSE(files_.Rename(Gbk("a"), Gbk("c"))) << "source gone";
    EXPECT_TRUE(files_.Delete(Gbk("b")));
    EXPECT_FALSE(files_.Delete(Gbk("b")));
    EXPECT_EQ(Entries(dir_.Wide()), (Names{L"d", kLibraryWide}));
}

TEST_F(FilesWin32Test, ListFilesGivesBareSortedNamesOfMatchingFilesOnly) {
    for (const std::wstring& name :
         {kLibraryWide, std::wstring(L"b.\x79D8\x7C4D"), std::wstring(L"A.\x79D8\x7C4D"),
          std::wstring(L"c.txt"), std::wstring(L"\x79D8.\x79D8\x7C4D")}) {
        WriteNative(Wide(name), "");
    }
    // Not offered: a directory, and a name with no GBK spelling.
    ASSERT_TRUE(CreateDirectoryW(Wide(L"d.\x79D8\x7C4D").c_str(), nullptr));
    WriteNative(Wide(L"\xD83D\xDE00.\x79D8\x7C4D"), "");

    EXPECT_EQ(files_.ListFiles(Gbk("*.秘籍")), (List{"A.秘籍", "b.秘籍", "秘.秘籍", kLibraryGbk}));
    EXPECT_EQ(files_.ListFiles(dir_.Gbk() + "/?.秘籍"), (List{"A.秘籍", "b.秘籍", "秘.秘籍"}));
    EXPECT_EQ(files_.ListFiles(Gbk("*.TXT")), List{"c.txt"});
    EXPECT_TRUE(files_.ListFiles(Gbk("*.none")).empty());
    EXPECT_TRUE(files_.ListFiles(Gbk("missing\\*")).empty());
}

// Wine's recycle bin is the freedesktop.org trash of the Unix user: $XDG_DATA_HOME/Trash,
// which the CTest test points at a fresh folder for the whole run. A name taken there gets a
// suffix.
class RecycleBinTest : public FilesWin32Test {
protected:
    void SetUp() override {
        wchar_t unix[MAX_PATH] = {};
        DWORD length = GetEnvironmentVariableW(L"XDG_DATA_HOME", unix, MAX_PATH);
        ASSERT_TRUE(length > 0 && length < MAX_PATH && unix[0] == L'/')
            << "run through CTest, which sets XDG_DATA_HOME to a fresh folder";
        // Wine's drive Z: is the Unix root.
        trash_ = L"Z:" + std::wstring(unix, length) + L"/Trash";
        for (wchar_t& c : trash_) {
            if (c == L'/') c = L'\\';
        }
    }
    std::wstring trash_;
};

TEST_F(RecycleBinTest, TheFileLeavesItsFolderForTheRecycleBin) {
    WriteNative(Wide(kLibraryWide), "lib");
    ASSERT_EQ(files_.MoveToTrash(Gbk(kLibraryGbk)), tk::TrashResult::kTrashed);
    EXPECT_TRUE(Entries(dir_.Wide()).empty());
    EXPECT_EQ(ReadNative(trash_ + L"\\files\\" + kLibraryWide), "lib");
    const std::string info = ReadNative(trash_ + L"\\info\\" + kLibraryWide + L".trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=/", 0), 0u) << info;
    EXPECT_NE(info.find("/qw-files-"), std::string::npos) << info;
    EXPECT_NE(info.find("%E7%A7%98%E7%B1%8D%E5%BA%931.%E7%A7%98%E7%B1%8D\n"), std::string::npos)
        << info;

    WriteNative(Wide(kLibraryWide), "again");
    ASSERT_EQ(files_.MoveToTrash(Gbk(kLibraryGbk)), tk::TrashResult::kTrashed);
    EXPECT_TRUE(Entries(dir_.Wide()).empty());
    Names trashed = Entries(trash_ + L"\\files");
    ASSERT_EQ(trashed.size(), 2u);
    trashed.erase(kLibraryWide);
    const std::wstring renamed = *trashed.begin();
    EXPECT_EQ(renamed.rfind(kLibraryWide + L"-", 0), 0u);
    EXPECT_EQ(ReadNative(trash_ + L"\\files\\" + renamed), "again");
    EXPECT_EQ(ReadNative(trash_ + L"\\files\\" + kLibraryWide), "lib") << "never replaced";
}

TEST_F(RecycleBinTest, AMissingFileADirectoryOrAFileInUseStay) {
    const Names trashedBefore = Entries(trash_ + L"\\files");
    EXPECT_EQ(files_.MoveToTrash(Gbk("missing.秘籍")), tk::TrashResult::kFailed);
    ASSERT_TRUE(CreateDirectoryW(Wide(L"d").c_str(), nullptr));
    EXPECT_EQ(files_.MoveToTrash(Gbk("d")), tk::TrashResult::kFailed);
    // A game or an editor holds the file open without letting it go.
    WriteNative(Wide(L"held.ini"), "held");
    HANDLE held = CreateFileW(Wide(L"held.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(files_.MoveToTrash(Gbk("held.ini")), tk::TrashResult::kFailed);
    CloseHandle(held);
    EXPECT_EQ(Entries(dir_.Wide()), (Names{L"d", L"held.ini"}));
    EXPECT_EQ(ReadNative(Wide(L"held.ini")), "held");
    EXPECT_EQ(Entries(trash_ + L"\\files"), trashedBefore);
}

// A recycle bin that cannot take the file (its information folder is a file here): the shell
// erases what its bin cannot take, so the file must come back to its place, bytes and all,
// with no second name of it left beside it.
TEST_F(RecycleBinTest, WhatTheBinCannotTakeStaysInItsPlace) {
    const std::wstring info = trash_ + L"\\info";
    CreateDirectoryW(trash_.c_str(), nullptr);
    CreateDirectoryW(info.c_str(), nullptr);
    ASSERT_TRUE(MoveFileW(info.c_str(), (info + L"-aside").c_str()));
    WriteNative(info, "a file where the folder belongs");
    WriteNative(Wide(kLibraryWide), "lib");
    const Names trashedBefore = Entries(trash_ + L"\\files");

    EXPECT_EQ(files_.MoveToTrash(Gbk(kLibraryGbk)), tk::TrashResult::kNoTrash);
    EXPECT_EQ(ReadNative(Wide(kLibraryWide)), "lib");
    EXPECT_EQ(Entries(dir_.Wide()), Names{kLibraryWide}) << "nothing else left beside it";
    EXPECT_EQ(Entries(trash_ + L"\\files"), trashedBefore);
    EXPECT_TRUE(files_.Delete(Gbk(kLibraryGbk))) << "erasing is the caller's choice, and works";

    DeleteFileW(info.c_str());
    MoveFileW((info + L"-aside").c_str(), info.c_str());
}

// Files of the program's own that a crash left: only old regular files directly in the
// directory, whose names have the exact form the program gives them (case counts), go.
class StaleWriteFilesWin32Test : public FilesWin32Test {
protected:
    static constexpr int kMinAge = 60;
    static constexpr int kOld = 3600;

    // Sets a file's or directory's last write time to `seconds` ago.
    static void Age(const std::wstring& path, int seconds) {
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULONGLONG then = ((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime) -
                         static_cast<ULONGLONG>(seconds) * 10000000;
        FILETIME written{static_cast<DWORD>(then), static_cast<DWORD>(then >> 32)};
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
        CloseHandle(file);
    }
};

TEST_F(StaleWriteFilesWin32Test, OnlyOldTemporaryFilesGo) {
    struct Entry {
        std::wstring name;
        bool directory;
        int age;
        bool removed;
    };
    const Entry entries[] = {
        {L".qw-write-0a1b2c3d", false, kOld, true},
        {L".qw-write-0000abcd", false, kOld, true},  // a hidden file's replacement
        {L".qw-probe-4242", false, kOld, true},      // a probe left by a power loss
        {L".qw-write-5e6f7a8b", false, kMinAge - 5, false},
        {L".qw-probe-4343", false, kMinAge - 5, false},
        {L".qw-write-00000e1d", false, kOld, false},  // still open in a running write
        {L".qw-write-0000d1d1", true, kOld, false},
        // A player's files whose names merely begin like ours.
        {L".qw-write-\x79D8\x7C4D", false, kOld, false},  // 秘籍
        {L".qw-write-notes.txt", false, kOld, false},
        {L".qw-write-", false, kOld, false},
        {L".qw-probe-notes", false, kOld, false},
        {L"qw-write-x", false, kOld, false},
        {L".qw-writer", false, kOld, false},
        {L"a.qw-write-1", false, kOld, false},
        {L".QW-WRITE-0000BEEF", false, kOld, false},
    };
    Names kept;
    for (const Entry& entry : entries) {
        if (entry.directory) {
            ASSERT_TRUE(CreateDirectoryW(Wide(entry.name).c_str(), nullptr));
        } else {
            WriteNative(Wide(entry.name), "x");
        }
        Age(Wide(entry.name), entry.age);
        if (!entry.removed) kept.insert(entry.name);
    }
    ASSERT_TRUE(SetFileAttributesW(Wide(L".qw-write-0000abcd").c_str(), FILE_ATTRIBUTE_HIDDEN));
    Age(Wide(L".qw-write-0000abcd"), kOld);
    // Only directly in the directory.
    WriteNative(Wide(L".qw-write-0000d1d1\\.qw-write-00000000"), "x");
    Age(Wide(L".qw-write-0000d1d1\\.qw-write-00000000"), kOld);
    Age(Wide(L".qw-write-0000d1d1"), kOld);
    HANDLE held = CreateFileW(Wide(L".qw-write-00000e1d").c_str(), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    EXPECT_EQ(files_.RemoveStaleWriteFiles(dir_.Gbk(), kMinAge), 3);
    CloseHandle(held);
    EXPECT_EQ(Entries(dir_.Wide()), kept);
    EXPECT_EQ(Entries(Wide(L".qw-write-0000d1d1")), Names{L".qw-write-00000000"});
}

TEST_F(StaleWriteFilesWin32Test, DirectoryNamedInGbk) {
    const std::wstring wideDir = Wide(L"\x79D8\x7C4D\x5E93");  // 秘籍库
    ASSERT_TRUE(CreateDirectoryW(wideDir.c_str(), nullptr));
    WriteNative(wideDir + L"\\.qw-write-00000001", "x");
    Age(wideDir + L"\\.qw-write-00000001", kOld);
    EXPECT_EQ(files_.RemoveStaleWriteFiles(Gbk("秘籍库") + "\\", kMinAge), 1);
    EXPECT_TRUE(Entries(wideDir).empty());

    EXPECT_EQ(files_.RemoveStaleWriteFiles(Gbk("missing"), kMinAge), 0);
    EXPECT_EQ(files_.RemoveStaleWriteFiles(Gbk("\xFF"), kMinAge), 0);
}

TEST_F(FilesWin32Test, RunDirectoryAndCurrentDirectory) {
    wchar_t exe[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring exePath(exe, length);
    std::wstring exeDir = exePath.substr(0, exePath.find_last_of(L'\\'));
    std::string dir = files_.RunDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '\\');
    EXPECT_EQ(dir, std::string(exeDir.begin(), exeDir.end())) << "an ASCII build directory";

    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(files_.SetCurrentDirectory(dir_.Gbk()));
    EXPECT_TRUE(files_.WriteBytes("rel.ini", "x"));
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(ReadNative(Wide(L"rel.ini")), "x");
    EXPECT_FALSE(files_.SetCurrentDirectory(Gbk("missing")));
}

}  // namespace
