#include "toolkit/posix/key_guardian_link.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace tk::posix {
namespace {

constexpr int kLongestGuardianEndMs = 100;

// Forked, waiting for the backend that tells it the keys.
std::unique_ptr<KeyGuardianLink>& Forked() {
    static std::unique_ptr<KeyGuardianLink> link;
    return link;
}

int HighestDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > 65536) {
        return 65536;
    }
    return static_cast<int>(limit.rlim_cur);
}

// A copy of fd above the standard three, which are about to be replaced.
int AboveStandard(int fd) {
    return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

// In the child: its own process group, so that a signal to the program's group does not take
// it along, no hold on the folder the program was started in, and none of the descriptors the
// program was given (a pipe some caller reads to its end would wait for the guardian too).
[[noreturn]] void BecomeGuardian(int input, KeyGuardianLink::Guardian guardian) {
    setpgid(0, 0);
    input = AboveStandard(input);
    const int devNull = AboveStandard(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (chdir("/") != 0 || input < 0 || devNull < 0 || dup2(input, STDIN_FILENO) < 0 ||
        dup2(devNull, STDOUT_FILENO) < 0 || dup2(devNull, STDERR_FILENO) < 0) {
        _exit(127);
    }
    if (close_range(3, ~0U, 0) != 0) {
        for (int fd = 3, limit = HighestDescriptorLimit(); fd < limit; ++fd) close(fd);
    }
    // No exit handler or static destructor of the program's may run here.
    _exit(guardian());
}

}  // namespace

void KeyGuardianLink::Fork(Guardian guardian) {
    if (Forked()) return;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) BecomeGuardian(ends[1], guardian);
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return;
    }
    Forked().reset(new KeyGuardianLink(ends[0], pid));
}

std::unique_ptr<KeyGuardianLink> KeyGuardianLink::Take() {
    return std::move(Forked());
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
    Send(MakeGuardianMessage(key, down));
}

void KeyGuardianLink::Tell(const LentKeycode& loan, bool lent) {
    Send(MakeGuardianMessage(loan, lent));
}

void KeyGuardianLink::Send(const GuardianMessage& message) {
    if (fd_ < 0) return;
    if (send(fd_, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
        errno != EAGAIN && errno != EINTR) {
        close(fd_);  // the guardian has gone (it could not start, or was killed)
        fd_ = -1;
    }
}

}  // namespace tk::posix
