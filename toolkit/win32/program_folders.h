#pragma once
// Whether a copy of the Windows build is an installed one: anything under the system's
// Program Files folders, also where they are writable. An installed copy keeps its files in
// %APPDATA%\青梧键匣; a copy anywhere else is portable.

#include <string>
#include <vector>

namespace tk::win32 {

// The program folders of this system, from the known-folder API; unknown ones are left out.
std::vector<std::wstring> SystemProgramFolders();

// Whether `path` is `folder` or lies below it: whole path components, letters compared
// without case, '\\' and '/' alike, a trailing separator on either ignored.
bool IsInFolder(const std::wstring& path, const std::wstring& folder);

// Whether the executable in `executableDir` (a full path) is an installed copy: that folder
// lies in one of `programFolders`. Short (8.3) spellings are expanded first.
bool IsInstalledCopy(const std::wstring& executableDir,
                     const std::vector<std::wstring>& programFolders);

}  // namespace tk::win32
