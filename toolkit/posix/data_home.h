#pragma once
// The user's data folder of the desktop conventions: the program's own folder and the home
// trash both lie in it, so both take it from here. Paths are native UTF-8 paths.

#include <string>

namespace tk::posix {

// $XDG_DATA_HOME when it is an absolute path (a relative one is invalid and ignored),
// otherwise <home>/.local/share, where <home> is `home` when that is an absolute path and the
// account's home folder otherwise. Empty when neither gives an absolute folder. Either
// argument may be null.
std::string DataHome(const char* xdgDataHome, const char* home);

// The same for this process's environment.
std::string DataHome();

}  // namespace tk::posix
