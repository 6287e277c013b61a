#include "toolkit/posix/thread_scheduling.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tk::posix {
namespace {

// RLIMIT_NICE counts from 1 (nice 19) to 40 (nice -20).
constexpr int kNiceLimitBase = 20;
constexpr int kLowestNice = -20;

int ThreadNice() {
    // -1 is also a nice value: errno tells a failure.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadId()));
    return errno == 0 ? nice : 0;
}

}  // namespace

long CurrentThreadId() {
    return syscall(SYS_gettid);
}

ThreadScheduling CurrentThreadScheduling() {
    ThreadScheduling now;
    now.policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    sched_param param{};
    if (sched_getparam(0, &param) == 0) now.priority = param.sched_priority;
    now.nice = ThreadNice();
    return now;
}

namespace {

bool SetRealtime(int priority) {
    sched_param param{};
    param.sched_priority = priority;
    return sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

bool SetNice(int nice) {
    return setpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadId()), nice) == 0;
}

}  // namespace

bool MakeRealtime(int priority) {
    if (priority <= 0) return false;
    if (SetRealtime(priority)) return true;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0 ||
        limit.rlim_cur >= static_cast<rlim_t>(priority)) {
        return false;
    }
    return SetRealtime(static_cast<int>(limit.rlim_cur));
}

bool TakeLowestNice() {
    const int now = ThreadNice();
    if (now > kLowestNice && SetNice(kLowestNice)) return true;
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    const int lowest = std::max(kLowestNice, kNiceLimitBase - static_cast<int>(limit.rlim_cur));
    return lowest < now && SetNice(lowest);
}

bool CapRealtimeCpuTime(long microseconds) {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    const auto cap = static_cast<rlim_t>(microseconds);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= cap) return true;
    // Soft and hard alike: RealtimeKit looks at the hard limit, and a soft limit above it
    // would be refused.
    limit.rlim_cur = cap;
    limit.rlim_max = cap;
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

void RestoreThreadScheduling(const ThreadScheduling& previous) {
    const ThreadScheduling now = CurrentThreadScheduling();
    if (now.policy != previous.policy || now.priority != previous.priority) {
        sched_param param{};
        param.sched_priority = previous.priority;
        sched_setscheduler(0, previous.policy, &param);
    }
    if (ThreadNice() != previous.nice) {
        SetNice(previous.nice);
    }
}

}  // namespace tk::posix
