#include "toolkit/posix/termination_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tk::posix {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
constexpr std::int64_t kNsPerUs = 1000;
constexpr std::int64_t kNsPerSecond = 1000000000;
constexpr std::int64_t kLatestDeadlineUs = INT64_MAX / kNsPerUs;

// What the handler may touch: a flag and the pipe's write end, both set before it is installed.
volatile sig_atomic_t gArrived = 0;
int gWriteFd = -1;
bool gInstalled = false;
std::array<struct sigaction, kSignals.size()> gPrevious{};
// A signal ignored when the program started (SIGHUP under nohup) stays ignored.
std::array<bool, kSignals.size()> gCaught{};

void OnSignal(int number) {
    if (gArrived != 0) {
        // A second request: the orderly end asked for by the first has not come, so this one
        // ends the process the system's way at once (the key guardian lets the keys up).
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    const int savedErrno = errno;
    gArrived = 1;
    const char byte = 1;
    // A full pipe already says it all.
    [[maybe_unused]] ssize_t written = write(gWriteFd, &byte, 1);
    errno = savedErrno;
}

std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kNsPerSecond + now.tv_nsec;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    if (gInstalled) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    gArrived = 0;
    gWriteFd = writeFd_;
    gInstalled = true;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Calls in other code that the signal interrupts carry on.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i) {
        gCaught[i] = sigaction(kSignals[i], nullptr, &gPrevious[i]) == 0 &&
                     gPrevious[i].sa_handler != SIG_IGN;
        if (gCaught[i]) sigaction(kSignals[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (!Installed()) return;
    for (size_t i = 0; i < kSignals.size(); ++i) {
        if (gCaught[i]) sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
    gInstalled = false;
    gWriteFd = -1;
    close(readFd_);
    close(writeFd_);
}

bool TerminationSignals::Arrived() const {
    return Installed() && gArrived != 0;
}

void TerminationSignals::Drain() {
    char bytes[64];
    while (read(readFd_, bytes, sizeof bytes) > 0) {
    }
}

bool TerminationSignals::SleepUntilUs(std::int64_t deadlineUs, int otherFd,
                                      const std::function<bool()>& otherEnds) {
    const std::int64_t deadlineNs = std::min(deadlineUs, kLatestDeadlineUs) * kNsPerUs;
    for (;;) {
        if (Arrived()) return false;
        if (otherFd >= 0 && otherEnds && otherEnds()) return false;
        const std::int64_t leftNs = deadlineNs - NowNs();
        if (leftNs <= 0) return true;
        timespec left{static_cast<time_t>(leftNs / kNsPerSecond),
                      static_cast<long>(leftNs % kNsPerSecond)};
        // A signal that comes between the check above and the wait still wakes it: its byte
        // is in the pipe.
        std::array<pollfd, 2> watched{pollfd{readFd_, POLLIN, 0}, pollfd{otherFd, POLLIN, 0}};
        ppoll(watched.data(), watched.size(), &left, nullptr);
    }
}

}  // namespace tk::posix
