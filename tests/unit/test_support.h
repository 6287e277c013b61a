#pragma once
// Helpers of the Linux unit tests: scratch directories, child processes with fewer rights.

#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace test {

// The default library's file name as the program gives it (GBK, the execution character
// set), and in UTF-8, as it appears on disk.
inline const std::string kLibraryGbk = "秘籍库1.秘籍";
inline const std::string kLibraryUtf8 =
    "\xE7\xA7\x98\xE7\xB1\x8D\xE5\xBA\x93"
    "1.\xE7\xA7\x98\xE7\xB1\x8D";

// A fresh directory under /tmp, removed with everything in it. Others may enter it, so that
// a child running as nobody can reach what is inside.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/qw-unit-XXXXXX";
        if (mkdtemp(name)) path_ = name;
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~TempDir() {
        std::error_code ignored;
        // Unlock anything a test made read-only so that it can be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The names in a directory (native UTF-8 names).
inline std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

inline std::string ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteNative(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline constexpr uid_t kNobody = 65534;

// Runs `body` in a forked child and returns its exit code (-1 if it did not exit). With
// `asNobody`, a root parent's child first becomes user and group nobody, so that permission
// bits apply to it. The body must not use test assertions.
inline int RunInChild(bool asNobody, const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        if (asNobody && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                setresuid(kNobody, kNobody, kNobody) != 0) {
                _exit(120);
            }
        }
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


}  // namespace test
