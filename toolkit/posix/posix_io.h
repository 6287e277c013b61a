#pragma once
// Small pieces of POSIX file I/O the file services share.

#include <string>

namespace tk::posix {

// Writes all of `bytes` to the descriptor, going on after an interrupting signal; false on an
// error (disk full, I/O error).
bool WriteAll(int fd, const std::string& bytes);

}  // namespace tk::posix
