// How the Windows build tells an installed copy (under Program Files) from a portable one.
#include "toolkit/win32/program_folders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using tk::win32::IsInFolder;
using tk::win32::IsInstalledCopy;
using tk::win32::SystemProgramFolders;

TEST(ProgramFoldersTest, PathsInAFolderAreMatchedByWholeComponentsWithoutCase) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        bool inside;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\qingwu", L"C:\\Program Files", true},
        {L"C:\\Program Files", L"C:\\Program Files", true},
        {L"c:\\PROGRAM FILES\\Games\\qingwu", L"C:\\Program Files", true},
        {L"C:/Program Files/qingwu", L"C:\\Program Files\\", true},
        {L"C:\\Program Files\\qingwu\\", L"C:\\Program Files", true},
        {L"C:\\Program Files (x86)\\qingwu", L"C:\\Program Files", false},
        {L"C:\\Program Filesystem", L"C:\\Program Files", false},
        {L"D:\\Program Files\\qingwu", L"C:\\Program Files", false},
        {L"C:\\Users\\alice\\Program Files\\qingwu", L"C:\\Program Files", false},
        {L"C:\\Program", L"C:\\Program Files", false},
        {L"C:\\Program Files\\qingwu", L"", false},
        // Letters beyond ASCII compare without case as well.
        {L"C:\\\x00C9t\x00E9\\qingwu", L"c:\\\x00E9T\x00C9", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInFolder(c.path, c.folder), c.inside)
            << std::string(c.path, c.path + wcslen(c.path));
    }
}

TEST(ProgramFoldersTest, ThisSystemsProgramFilesAreKnownFolders) {
    std::vector<std::wstring> folders = SystemProgramFolders();
    wchar_t programFiles[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH);
    ASSERT_GT(length, 0u);
    bool found = false;
    for (const std::wstring& folder : folders) found |= IsInFolder(programFiles, folder);
    EXPECT_TRUE(found) << "%ProgramFiles% is not among " << folders.size() << " known folders";
}

TEST(ProgramFoldersTest, CopiesUnderProgramFilesAreInstalledOthersPortable) {
    const std::vector<std::wstring> folders = {L"C:\\Program Files", L"C:\\Program Files (x86)"};
    EXPECT_TRUE(IsInstalledCopy(L"C:\\Program Files\\qingwu", folders));
    EXPECT_TRUE(IsInstalledCopy(L"C:\\Program Files (x86)\\Tools\\qingwu", folders));
    EXPECT_FALSE(IsInstalledCopy(L"C:\\Games\\qingwu", folders));
    EXPECT_FALSE(IsInstalledCopy(L"C:\\Program Files\\qingwu", {}));
    // A short 8.3 spelling of a folder under Program Files is the same folder.
    wchar_t shortName[MAX_PATH];
    DWORD length = GetShortPathNameW(L"C:\\Program Files\\Common Files", shortName, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    const std::wstring shortPath(shortName, length);
    ASSERT_NE(shortPath.find(L'~'), std::wstring::npos) << "no short name to test with";
    EXPECT_TRUE(IsInstalledCopy(shortPath, folders));
}

}  // namespace
