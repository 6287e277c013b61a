#pragma once
// Where the Linux build keeps its files: an installed copy (the .deb, `cmake --install`,
// anything under the system's program folders) always in the user's data folder; a portable
// copy beside the executable, or in the user's data folder when it cannot write there.
// Paths here are native UTF-8 paths.

#include <span>
#include <string>
#include <string_view>

namespace tk::posix {

// Folders that only hold programs put there by the system's package manager or an
// administrator; a copy of the program anywhere below them is an installed one.
inline constexpr std::string_view kProgramFolders[] = {"/usr",  "/opt",  "/bin",
                                                       "/sbin", "/snap", "/app"};

// Whether the executable in `executableDir` is an installed copy: that folder lies in one of
// `programFolders` (whole path components; `executableDir` is an absolute path with symbolic
// links resolved), or the install rules left their marker file at `markerPath`, taken
// relative to `executableDir` (e.g. "../share/qingwu/installed" for <prefix>/bin).
bool IsInstalledCopy(const std::string& executableDir, const std::string& markerPath,
                     std::span<const std::string_view> programFolders = kProgramFolders);

// The same for this build: the marker path its install rules use.
bool IsInstalledCopy(const std::string& executableDir);

// Whether a file can really be created in `dir` (and removed again): mode bits alone do
// not tell, for root, ACLs or a read-only mount.
bool CanCreateFilesIn(const std::string& dir);

// The per-user folder of the program: qingwu in the data folder DataHome() gives for these
// two values; empty when there is no data folder. Either argument may be null.
std::string UserDataDirectory(const char* xdgDataHome, const char* home);

// For an installed copy, `userDir`, created with its missing parents; the program folder is
// never used, so an installed copy run by root leaves nothing there. For a portable copy,
// `executableDir` when files can be created there, otherwise `userDir`. When `userDir`
// cannot be made, its writes fail silently: `userDir` all the same for an installed copy,
// `executableDir` for a portable one. An empty `userDir` (no data folder at all) gives
// `executableDir`, where an installed copy's writes fail in the same way.
// With `lookOnly` the same choice is made without creating `userDir`: one that does not
// exist yet holds no files and no running copy.
std::string ChooseRunDirectory(const std::string& executableDir, bool installed,
                               const std::string& userDir, bool lookOnly = false);

// The run directory of the running program, chosen as above from the folder of its
// executable and this process's environment.
std::string RunDirectoryOfThisCopy(bool lookOnly = false);

}  // namespace tk::posix
