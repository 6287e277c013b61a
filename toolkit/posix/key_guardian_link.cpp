#include "toolkit/posix/key_guardian_link.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tk::posix {
namespace {

// The executable of this process, also when its file has been replaced since it started.
constexpr char kOwnExecutable[] = "/proc/self/exe";
constexpr int kLongestGuardianEndMs = 100;

std::string ExecutablePath() {
    char path[4096];
    ssize_t length = readlink(kOwnExecutable, path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string("qingwu");
}

int HighestDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > 65536) {
        return 65536;
    }
    return static_cast<int>(limit.rlim_cur);
}

// Puts fd on target, open across exec (dup2 leaves a descriptor already there as it was).
bool MoveTo(int fd, int target) {
    return fd == target ? fcntl(target, F_SETFD, 0) == 0 : dup2(fd, target) == target;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void BecomeGuardian(int input, int devNull, int descriptorLimit, char* const argv[],
                                 const sigset_t& unblocked) {
    // The signals that end the program end it cleanly; the guardian waits for that instead.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &ignore, nullptr);
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    // Its own process group: a signal to the program's group does not take it along. And no
    // hold on the folder the program was started in.
    setpgid(0, 0);
    if (chdir("/") != 0) _exit(127);
    if (!MoveTo(input, STDIN_FILENO) || !MoveTo(devNull, STDOUT_FILENO) ||
        !MoveTo(devNull, STDERR_FILENO)) {
        _exit(127);
    }
    if (close_range(3, ~0U, 0) != 0) {
        for (int fd = 3; fd < descriptorLimit; ++fd) close(fd);
    }
    execv(kOwnExecutable, argv);
    _exit(127);
}

}  // namespace

std::unique_ptr<KeyGuardianLink> KeyGuardianLink::Start() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    std::string path = ExecutablePath();
    std::string argument = kKeyGuardianArgument;
    char* const argv[] = {path.data(), argument.data(), nullptr};
    const int descriptorLimit = HighestDescriptorLimit();

    // No handler of ours may run in the child before exec.
    sigset_t all, previous, unblocked;
    sigfillset(&all);
    sigemptyset(&unblocked);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = devNull < 0 ? -1 : fork();
    if (pid == 0) BecomeGuardian(ends[1], devNull, descriptorLimit, argv, unblocked);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    close(ends[1]);
    if (devNull >= 0) close(devNull);
    if (pid < 0) {
        close(ends[0]);
        return nullptr;
    }
    return std::unique_ptr<KeyGuardianLink>(new KeyGuardianLink(ends[0], pid));
}

KeyGuardianLink::~KeyGuardianLink() {
    if (fd_ >= 0) close(fd_);
    // It ends within a millisecond once its input has closed; one that takes longer is left to
    // end on its own rather than hold up the program's exit.
    for (int waited = 0; waited < kLongestGuardianEndMs; ++waited) {
        if (waitpid(pid_, nullptr, WNOHANG) != 0) return;
        const timespec millisecond{0, 1000 * 1000};
        nanosleep(&millisecond, nullptr);
    }
}

void KeyGuardianLink::Tell(const HeldKey& key, bool down) {
    if (fd_ < 0) return;
    const GuardianMessage message = MakeGuardianMessage(key, down);
    if (send(fd_, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
        errno != EAGAIN && errno != EINTR) {
        close(fd_);  // the guardian has gone (it could not start, or was killed)
        fd_ = -1;
    }
}

}  // namespace tk::posix
