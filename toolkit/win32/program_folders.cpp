#include "toolkit/win32/program_folders.h"

#include <windows.h>
// After windows.h, which the shell headers build on.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <string_view>

namespace tk::win32 {
namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::wstring_view WithoutTrailingSeparators(std::wstring_view path) {
    while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
    return path;
}

// Compared as the file system compares names: without case, '/' the same as '\\'.
bool SameSpelling(std::wstring_view a, std::wstring_view b) {
    std::wstring left(a), right(b);
    std::replace(left.begin(), left.end(), L'/', L'\\');
    std::replace(right.begin(), right.end(), L'/', L'\\');
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

std::wstring LongPath(const std::wstring& path) {
    DWORD length = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    length = GetLongPathNameW(path.c_str(), full.data(), length);
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    return full;
}

}  // namespace

std::vector<std::wstring> SystemProgramFolders() {
    // Program Files of this process's kind, and the 32-bit and 64-bit ones by name.
    const KNOWNFOLDERID* const ids[] = {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
                                        &FOLDERID_ProgramFilesX64};
    std::vector<std::wstring> folders;
    for (const KNOWNFOLDERID* id : ids) {
        PWSTR path = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(*id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path &&
            path[0]) {
            folders.emplace_back(path);
        }
        CoTaskMemFree(path);
    }
    return folders;
}

bool IsInFolder(const std::wstring& path, const std::wstring& folder) {
    std::wstring_view inner = WithoutTrailingSeparators(path);
    std::wstring_view outer = WithoutTrailingSeparators(folder);
    if (outer.empty() || inner.size() < outer.size()) return false;
    if (!SameSpelling(inner.substr(0, outer.size()), outer)) return false;
    return inner.size() == outer.size() || IsSeparator(inner[outer.size()]);
}

bool IsInstalledCopy(const std::wstring& executableDir,
                     const std::vector<std::wstring>& programFolders) {
    const std::wstring dir = LongPath(executableDir);
    for (const std::wstring& folder : programFolders) {
        if (IsInFolder(dir, folder) || IsInFolder(dir, LongPath(folder))) return true;
    }
    return false;
}

}  // namespace tk::win32
