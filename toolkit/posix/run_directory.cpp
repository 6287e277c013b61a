#include "toolkit/posix/run_directory.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "toolkit/own_file_names.h"

namespace tk::posix {
namespace {

constexpr const char* kProgramFolder = "qingwu";

// Creates `dir` and its missing parents; new folders are private to the user, as the data
// folder of the desktop conventions is.
bool MakeDirectories(const std::string& dir) {
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash))) {
        return false;
    }
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

bool CanCreateFilesIn(const std::string& dir) {
    std::string probe = dir + "/" + ProbeName(static_cast<unsigned long>(getpid()));
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

std::string UserDataDirectory(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (xdgDataHome && xdgDataHome[0] == '/')
        return std::string(xdgDataHome) + "/" + kProgramFolder;
    std::string homeDir = home && home[0] ? home : "";
    if (homeDir.empty()) {
        if (const passwd* user = getpwuid(geteuid()); user && user->pw_dir) homeDir = user->pw_dir;
    }
    return homeDir + "/.local/share/" + kProgramFolder;
}

std::string ChooseRunDirectory(const std::string& executableDir, bool installed,
                               const std::string& userDir) {
    if (!installed && CanCreateFilesIn(executableDir)) return executableDir;
    if (MakeDirectories(userDir) && CanCreateFilesIn(userDir)) return userDir;
    return installed ? userDir : executableDir;
}

bool IsInstalledCopy(const std::string& executableDir, const std::string& markerPath,
                     std::span<const std::string_view> programFolders) {
    for (std::string_view folder : programFolders) {
        std::string_view dir = executableDir;
        if (dir.substr(0, folder.size()) == folder &&
            (dir.size() == folder.size() || dir[folder.size()] == '/')) {
            return true;
        }
    }
    struct stat st {};
    return !markerPath.empty() && stat((executableDir + "/" + markerPath).c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

bool IsInstalledCopy(const std::string& executableDir) {
    return IsInstalledCopy(executableDir, QW_INSTALLED_MARKER);
}

}  // namespace tk::posix
