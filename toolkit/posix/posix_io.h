#pragma once
// Small pieces of POSIX file I/O the file services share.

#include <optional>
#include <string>
#include <utility>

namespace tk::posix {

// Writes all of `bytes` to the descriptor, going on after an interrupting signal; false on an
// error (disk full, I/O error).
bool WriteAll(int fd, const std::string& bytes);

// Creates `dir` and its missing parents; new folders are private to the user, as the data
// folder of the desktop conventions is. True when `dir` is a directory afterwards.
bool MakeDirectories(const std::string& dir);

// Splits a path into its directory ("." for none, "/" for the root) and its last component.
std::pair<std::string, std::string> SplitPath(const std::string& path);

// The absolute path `path` names, every link resolved; nothing when there is none (errno
// says why).
std::optional<std::string> RealPath(const std::string& path);

}  // namespace tk::posix
