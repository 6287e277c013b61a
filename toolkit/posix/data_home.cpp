#include "toolkit/posix/data_home.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace tk::posix {
namespace {

bool IsAbsolute(const char* path) {
    return path && path[0] == '/';
}

}  // namespace

std::string DataHome(const char* xdgDataHome, const char* home) {
    if (IsAbsolute(xdgDataHome)) return xdgDataHome;
    // A relative home would move with the current directory, which the program changes.
    std::string homeDir;
    if (IsAbsolute(home)) {
        homeDir = home;
    } else if (const passwd* user = getpwuid(geteuid()); user && IsAbsolute(user->pw_dir)) {
        homeDir = user->pw_dir;
    }
    return homeDir.empty() ? "" : homeDir + "/.local/share";
}

std::string DataHome() {
    return DataHome(getenv("XDG_DATA_HOME"), getenv("HOME"));
}

}  // namespace tk::posix
