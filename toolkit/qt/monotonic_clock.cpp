#include "toolkit/qt/monotonic_clock.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace tk::qt {
namespace {

constexpr std::int64_t kNsPerMs = 1000000;
constexpr std::int64_t kNsPerUs = 1000;
constexpr std::int64_t kNsPerSecond = 1000000000;
// Beyond this the deadline in nanoseconds would overflow (some 292 years of uptime).
constexpr std::int64_t kLatestDeadlineMs = INT64_MAX / kNsPerMs;
constexpr std::int64_t kLatestDeadlineUs = INT64_MAX / kNsPerUs;

std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kNsPerSecond + now.tv_nsec;
}

void SleepUntilNs(std::int64_t deadlineNs) {
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(deadlineNs / kNsPerSecond);
    deadline.tv_nsec = static_cast<long>(deadlineNs % kNsPerSecond);
    // A signal (a debugger, a child ending) cuts the sleep short: sleep on to the deadline.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace

std::int64_t MonotonicClock::NowMs() {
    return NowNs() / kNsPerMs;
}

void MonotonicClock::SleepMs(int ms) {
    if (ms > 0) SleepUntilNs(NowNs() + ms * kNsPerMs);
}

void MonotonicClock::SleepUntilMs(std::int64_t deadlineMs) {
    if (deadlineMs <= NowMs()) return;
    SleepUntilNs(std::min(deadlineMs, kLatestDeadlineMs) * kNsPerMs);
}

std::int64_t MonotonicClock::NowUs() {
    return NowNs() / kNsPerUs;
}

void MonotonicClock::SleepUntilUs(std::int64_t deadlineUs) {
    if (deadlineUs <= NowUs()) return;
    SleepUntilNs(std::min(deadlineUs, kLatestDeadlineUs) * kNsPerUs);
}

}  // namespace tk::qt
