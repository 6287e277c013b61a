#pragma once
// Small pieces of POSIX file I/O the file services share.

#include <string>

namespace tk::posix {

// Writes all of `bytes` to the descriptor, going on after an interrupting signal; false on an
// error (disk full, I/O error).
bool WriteAll(int fd, const std::string& bytes);

// Creates `dir` and its missing parents; new folders are private to the user, as the data
// folder of the desktop conventions is. True when `dir` is a directory afterwards.
bool MakeDirectories(const std::string& dir);

}  // namespace tk::posix
