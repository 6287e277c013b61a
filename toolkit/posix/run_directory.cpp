#include "toolkit/posix/run_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "toolkit/own_file_names.h"
#include "toolkit/posix/data_home.h"
#include "toolkit/posix/posix_io.h"

namespace tk::posix {
namespace {

constexpr const char* kProgramFolder = "qingwu";

// The folder of the running executable, links resolved; "." when it cannot be read.
std::string ExecutableDirectory() {
    std::string exe(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
        if (n < 0) return ".";
        if (static_cast<size_t>(n) < exe.size()) {
            exe.resize(static_cast<size_t>(n));
            break;
        }
        exe.resize(exe.size() * 2);
    }
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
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
    std::string dataHome = DataHome(xdgDataHome, home);
    return dataHome.empty() ? "" : dataHome + "/" + kProgramFolder;
}

std::string ChooseRunDirectory(const std::string& executableDir, bool installed,
                               const std::string& userDir, bool lookOnly) {
    if (!installed && CanCreateFilesIn(executableDir)) return executableDir;
    if (userDir.empty()) return executableDir;
    if ((lookOnly || MakeDirectories(userDir)) && CanCreateFilesIn(userDir)) return userDir;
    return installed ? userDir : executableDir;
}

std::string RunDirectoryOfThisCopy(bool lookOnly) {
    const std::string exeDir = ExecutableDirectory();
    return ChooseRunDirectory(exeDir, IsInstalledCopy(exeDir),
                              UserDataDirectory(getenv("XDG_DATA_HOME"), getenv("HOME")),
                              lookOnly);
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
