// File services on Linux: GBK names become UTF-8 names, and '\' separators become '/'.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/encoding.h"
#include "toolkit/files.h"
#include "toolkit/posix/posix_io.h"
#include "toolkit/posix/run_directory.h"
#include "toolkit/posix/trash_posix.h"
#include "toolkit/wildcard.h"

namespace tk {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded (it can report a failed write).
    bool Close() {
        if (fd_ < 0) return true;
        int fd = std::exchange(fd_, -1);
        return close(fd) == 0;
    }

private:
    int fd_;
};

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The UTF-8 path for a GBK path. Converting first and mapping separators afterwards keeps a
// GBK trail byte 0x5C from being taken for a backslash.
std::optional<std::string> NativePath(const std::string& gbk) {
    if (gbk.empty() || gbk.find('\0') != std::string::npos) return std::nullopt;
    auto utf8 = GbkToUtf8(gbk);
    if (!utf8) return std::nullopt;
    std::replace(utf8->begin(), utf8->end(), '\\', '/');
    return utf8;
}

// A new, exclusively created file beside the target; its name is returned in `name`.
FileDescriptor CreateTempFile(const std::string& dir, mode_t mode, std::string& name) {
    static unsigned counter = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long seed =
        static_cast<unsigned long>(now.tv_nsec) ^ static_cast<unsigned long>(getpid()) << 16;
    for (int attempt = 0; attempt < 64; ++attempt) {
        auto value = static_cast<std::uint32_t>(seed + ++counter * 2654435761UL);
        name = dir + "/" + WriteTempName(value);
        FileDescriptor fd(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.Valid() || errno != EEXIST) return fd;
    }
    return FileDescriptor();
}

bool IsOlderThan(const timespec& modified, const timespec& now, int seconds) {
    constexpr long long kNanoseconds = 1'000'000'000LL;
    long long age = (static_cast<long long>(now.tv_sec) - modified.tv_sec) * kNanoseconds +
                    (now.tv_nsec - modified.tv_nsec);
    return age > std::max(seconds, 0) * kNanoseconds;
}

// Sort key close to the order NTFS lists names in: ASCII letters without case.
std::string SortKey(const std::string& utf8) {
    std::string key = utf8;
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

WriteResult Failure(int error) {
    switch (error) {
        case EROFS:
        case EACCES:
        case EPERM:
        case ETXTBSY:
            return {FileError::kReadOnly};
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return {FileError::kDiskFull};
        case ENOENT:
        case ENOTDIR:
            return {FileError::kNoFolder};
        case ENAMETOOLONG:
        case EILSEQ:
            return {FileError::kUnnamable};
        default:
            return {FileError::kOther};
    }
}

class PosixFileSystem : public FileSystem {
public:
    std::optional<std::string> ReadBytes(const std::string& path) override {
        auto native = NativePath(path);
        if (!native) return std::nullopt;
        FileDescriptor fd(open(native->c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
        std::string bytes;
        bytes.reserve(static_cast<size_t>(std::max<off_t>(st.st_size, 0)));
        char buffer[65536];
        for (;;) {
            ssize_t n = read(fd.Get(), buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

    WriteResult WriteBytes(const std::string& path, const std::string& bytes) override {
        auto native = NativePath(path);
        if (!native) return {FileError::kUnnamable};
        std::string target = *native;
        struct stat st {};
        bool exists = false;
        if (lstat(target.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                // Replace the file the link names and keep the link.
                std::optional<std::string> real = posix::RealPath(target);
                if (!real || stat(real->c_str(), &st) != 0) return Failure(errno);
                target = *real;
            }
            if (!S_ISREG(st.st_mode)) return {FileError::kOther};
            // A read-only file stays as it is, even for root, who could rename over it: no
            // write bit at all is the read-only attribute of the Windows build.
            if ((st.st_mode & 0222) == 0) return {FileError::kReadOnly};
            if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS)) return Failure(errno);
            exists = true;
        } else if (errno != ENOENT) {
            return Failure(errno);
        }

        auto [dir, base] = posix::SplitPath(target);
        if (base.empty()) return {FileError::kOther};
        std::string temp;
        FileDescriptor fd = CreateTempFile(dir, exists ? (st.st_mode & 07777) : 0666, temp);
        if (!fd.Valid()) return Failure(errno);
        int error = 0;
        if (exists) {
            // The new file takes the old one's permissions and, where allowed, its owner.
            if (fchmod(fd.Get(), st.st_mode & 07777) != 0) error = errno;
            if (error == 0 && (st.st_uid != geteuid() || st.st_gid != getegid())) {
                (void)fchown(fd.Get(), st.st_uid, st.st_gid);
            }
        }
        if (error == 0 && !posix::WriteAll(fd.Get(), bytes)) error = errno;
        if (error == 0 && fsync(fd.Get()) != 0) error = errno;
        if (!fd.Close() && error == 0) error = errno;
        if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) error = errno;
        if (error != 0) {
            unlink(temp.c_str());
            return Failure(error);
        }
        // The directory is not synced: that costs a journal commit (about 12 ms on a virtual
        // disk, per keystroke of the code box). The data was synced before the rename, so a
        // power loss can only leave the previous complete file, never a partial one.
        return {};
    }

    bool Delete(const std::string& path) override {
        auto native = NativePath(path);
        struct stat st {};
        if (!native || lstat(native->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
        return unlink(native->c_str()) == 0;
    }

    TrashResult MoveToTrash(const std::string& path) override {
        auto native = NativePath(path);
        if (!native) return TrashResult::kFailed;
        return posix::MoveFileToTrash(*native);
    }

    bool Rename(const std::string& from, const std::string& to) override {
        auto source = NativePath(from);
        auto target = NativePath(to);
        if (!source || !target) return false;
        if (renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) ==
            0) {
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS) return false;
        // The file system cannot rename without replacing: a hard link fails on an existing
        // target just as well.
        if (link(source->c_str(), target->c_str()) == 0) {
            if (unlink(source->c_str()) == 0) return true;
            unlink(target->c_str());
            return false;
        }
        if (errno != EPERM && errno != ENOTSUP) return false;
        struct stat st {};
        if (lstat(target->c_str(), &st) == 0 || errno != ENOENT) return false;
        return rename(source->c_str(), target->c_str()) == 0;
    }

    bool Exists(const std::string& path) override {
        auto native = NativePath(path);
        struct stat st {};
        return native && stat(native->c_str(), &st) == 0;
    }

    std::vector<std::string> ListFiles(const std::string& wildcardPath) override {
        auto native = NativePath(wildcardPath);
        if (!native) return {};
        auto [dir, utf8Pattern] = posix::SplitPath(*native);
        auto pattern = Utf8ToGbk(utf8Pattern);
        if (!pattern || pattern->empty()) return {};
        DirHandle handle(opendir(dir.c_str()));
        if (!handle) return {};

        std::vector<std::pair<std::string, std::string>> found;  // sort key, GBK name
        while (dirent* entry = readdir(handle.get())) {
            std::string name = entry->d_name;
            if (name == "." || name == ".." || entry->d_type == DT_DIR) continue;
            if (entry->d_type != DT_REG) {
                struct stat st {};
                if (fstatat(dirfd(handle.get()), entry->d_name, &st, 0) != 0 ||
                    !S_ISREG(st.st_mode)) {
                    continue;
                }
            }
            // A name the GBK build cannot spell is not offered at all.
            auto gbk = Utf8ToGbk(name);
            if (!gbk || !WildcardMatch(*pattern, *gbk)) continue;
            found.emplace_back(SortKey(name) + '\0' + name, std::move(*gbk));
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> names;
        names.reserve(found.size());
        for (auto& entry : found) names.push_back(std::move(entry.second));
        return names;
    }

    std::string RunDirectory() override {
        // Decided once: every path of the program follows the same choice. A directory the
        // GBK build cannot name: work relative to the current directory.
        static const std::string runDirectory =
            Utf8ToGbk(posix::RunDirectoryOfThisCopy()).value_or(".");
        return runDirectory;
    }

    bool SetCurrentDirectory(const std::string& dir) override {
        auto native = NativePath(dir);
        return native && chdir(native->c_str()) == 0;
    }

    int RemoveStaleWriteFiles(const std::string& directory, int minAgeSeconds) override {
        auto native = NativePath(directory);
        if (!native) return 0;
        DirHandle handle(opendir(native->c_str()));
        if (!handle) return 0;
        const int dir = dirfd(handle.get());
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::vector<std::string> stale;
        while (dirent* entry = readdir(handle.get())) {
            std::string_view name = entry->d_name;
            if (!IsOwnTemporaryName(name)) continue;
            // The entry itself, never what a link names.
            struct stat st {};
            if (fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(st.st_mode) || !IsOlderThan(st.st_mtim, now, minAgeSeconds)) {
                continue;
            }
            stale.emplace_back(name);
        }
        int removed = 0;
        for (const std::string& name : stale) {
            if (unlinkat(dir, name.c_str(), 0) == 0) ++removed;
        }
        return removed;
    }

    // Names are UTF-8 here, which spells every character a GBK name can hold.
    bool CanNameFiles(const std::string&) override { return true; }
};

}  // namespace

std::string RunDirectoryOfThisCopyLookingOnly() {
    return Utf8ToGbk(posix::RunDirectoryOfThisCopy(true)).value_or(".");
}

FileSystem& NativeFileSystem() {
    static PosixFileSystem files;
    return files;
}

}  // namespace tk
