#pragma once
// Where the Linux build keeps its files: beside the executable when it may write there (a
// portable copy), otherwise in the user's data folder (an installed copy under /usr).
// Paths here are native UTF-8 paths.

#include <string>

namespace tk::posix {

// Whether a file can really be created in `dir` (and removed again): mode bits alone do
// not tell, for root, ACLs or a read-only mount.
bool CanCreateFilesIn(const std::string& dir);

// The per-user folder of the program: $XDG_DATA_HOME/qingwu when that is an absolute path,
// otherwise <home>/.local/share/qingwu. Either argument may be null.
std::string UserDataDirectory(const char* xdgDataHome, const char* home);

// `executableDir` when files can be created there; otherwise `userDir`, created with its
// missing parents. When even that fails, `executableDir`: the program still runs and its
// writes fail silently, as they would in any read-only folder.
std::string ChooseRunDirectory(const std::string& executableDir, const std::string& userDir);

}  // namespace tk::posix
