#include "toolkit/posix/trash_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "toolkit/posix/data_home.h"
#include "toolkit/posix/posix_io.h"

namespace tk::posix {
namespace {

constexpr char kInfoSuffix[] = ".trashinfo";
constexpr size_t kInfoSuffixLength = sizeof kInfoSuffix - 1;
// Enough for every clash a player could cause; a trash holding more copies of one name
// than this is left alone.
constexpr int kMaxNameTries = 1000;

// A trash directory and what the paths in its information files are relative to: nothing
// for the home trash (absolute paths), the mount's top directory for the others.
struct Trash {
    std::string dir;
    std::string topdir;
};

// A trash directory shared with other users must be the user's own real directory, never a
// link someone else planted.
bool IsOwnDirectory(const std::string& dir) {
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

bool MakeOwnDirectory(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsOwnDirectory(dir);
}

// The trash's two folders exist (created when missing), lie on `device` and can be written.
bool PrepareTrash(const std::string& trash, dev_t device) {
    for (const char* sub : {"/files", "/info"}) {
        std::string dir = trash + sub;
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != device ||
            access(dir.c_str(), W_OK | X_OK) != 0) {
            return false;
        }
    }
    return true;
}

// The device of `path`, or of its nearest ancestor that exists.
std::optional<dev_t> DeviceOf(std::string path) {
    for (;;) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) return st.st_dev;
        std::string parent = SplitPath(path).first;
        if (parent == path || parent == ".") return std::nullopt;
        path = parent;
    }
}

// The top directory of the mount `dir` lies on: its highest ancestor on the same device.
std::string TopDirectory(const std::string& dir, dev_t device) {
    std::string top = dir;
    while (top != "/") {
        std::string parent = SplitPath(top).first;
        struct stat st {};
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != device) break;
        top = parent;
    }
    return top;
}

std::optional<Trash> TopDirectoryTrash(const std::string& topdir, dev_t device) {
    const std::string base = topdir == "/" ? "" : topdir;
    const std::string uid = std::to_string(geteuid());
    // An administrator's shared trash counts only with the sticky bit, and never as a link.
    std::string shared = base + "/.Trash";
    struct stat st {};
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        std::string own = shared + "/" + uid;
        if (MakeOwnDirectory(own) && PrepareTrash(own, device)) return Trash{own, topdir};
    }
    std::string own = base + "/.Trash-" + uid;
    if (MakeOwnDirectory(own) && PrepareTrash(own, device)) return Trash{own, topdir};
    return std::nullopt;
}

// The trash a file on `device` in the directory `dir` (absolute, no links) goes to.
std::optional<Trash> TrashFor(const std::string& dir, dev_t device) {
    const std::string dataHome = DataHome();
    const std::string homeTrash = dataHome + "/Trash";
    if (!dataHome.empty() && DeviceOf(homeTrash) == device) {
        // A file beside the user's data has the home trash or none.
        if (MakeDirectories(homeTrash) && PrepareTrash(homeTrash, device)) {
            return Trash{homeTrash, ""};
        }
        return std::nullopt;
    }
    return TopDirectoryTrash(TopDirectory(dir, device), device);
}

// Percent-encodes every byte but the unreserved characters and "/", as the trash layout
// asks of the path in an information file.
std::string UrlEscaped(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        }
    }
    return escaped;
}

std::string LocalTimeNow() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The name in the trash for the `attempt`-th try: the file's own name first, then a number
// before its extension ("a.秘籍", "a.2.秘籍", "a.3.秘籍", ...), shortened at a character's
// start so that the information file's name still fits.
std::string TrashedName(const std::string& name, int attempt) {
    size_t dot = name.find('.', 1);
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    std::string number = attempt == 0 ? "" : "." + std::to_string(attempt + 1);
    while (!stem.empty() &&
           stem.size() + number.size() + extension.size() + kInfoSuffixLength > NAME_MAX) {
        stem.pop_back();
        while (!stem.empty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80) {
            stem.pop_back();
        }
        if (!stem.empty() && static_cast<unsigned char>(stem.back()) >= 0xC0) stem.pop_back();
    }
    if (stem.empty()) stem = "file";
    while (stem.size() + number.size() + extension.size() + kInfoSuffixLength > NAME_MAX) {
        extension.pop_back();
    }
    return stem + number + extension;
}

// Renames without ever replacing what is at `to`.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

TrashResult MoveFileToTrash(const std::string& path) {
    struct stat file {};
    if (path.empty() || lstat(path.c_str(), &file) != 0 || S_ISDIR(file.st_mode)) {
        return TrashResult::kFailed;
    }
    const auto [parent, name] = SplitPath(path);
    const std::optional<std::string> realDir = RealPath(parent);
    if (!realDir) return TrashResult::kFailed;
    const std::string& dir = *realDir;
    const std::string original = (dir == "/" ? "" : dir) + "/" + name;

    std::optional<Trash> trash = TrashFor(dir, file.st_dev);
    if (!trash) return TrashResult::kNoTrash;
    // Paths in a mount's own trash are relative to its top directory.
    std::string infoPath = original;
    if (!trash->topdir.empty()) {
        infoPath = original.substr(trash->topdir == "/" ? 1 : trash->topdir.size() + 1);
    }
    const std::string info =
        "[Trash Info]\nPath=" + UrlEscaped(infoPath) + "\nDeletionDate=" + LocalTimeNow() + "\n";

    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        const std::string trashed = TrashedName(name, attempt);
        const std::string target = trash->dir + "/files/" + trashed;
        struct stat st {};
        if (lstat(target.c_str(), &st) == 0) continue;
        // The information file comes first and is created exclusively: two programs trashing
        // the same name at once end up with two names.
        const std::string infoFile = trash->dir + "/info/" + trashed + kInfoSuffix;
        int fd = open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return TrashResult::kNoTrash;
        }
        // On disk before the file moves: after a power loss the trash must still say where
        // the file came from.
        bool written = WriteAll(fd, info) && fsync(fd) == 0;
        written = close(fd) == 0 && written;
        if (!written) {
            unlink(infoFile.c_str());
            return TrashResult::kNoTrash;
        }
        if (RenameNoReplace(path, target)) return TrashResult::kTrashed;
        int error = errno;
        unlink(infoFile.c_str());
        if (error == EEXIST) continue;
        // A mount boundary the device number does not show (a bind mount): no trash here.
        if (error == EXDEV) return TrashResult::kNoTrash;
        return TrashResult::kFailed;
    }
    return TrashResult::kNoTrash;
}

}  // namespace tk::posix
