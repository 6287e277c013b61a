#include "toolkit/qt/timer_slack_guard.h"

#include <sys/prctl.h>

namespace tk::qt {

namespace {

// 0 would mean "the process's default slack" to PR_SET_TIMERSLACK: 1 ns is the least.
constexpr unsigned long kLeastSlackNs = 1;

}  // namespace

TimerSlackGuard::TimerSlackGuard() {
    long previous = CurrentSlackNs();
    if (previous > 0 && prctl(PR_SET_TIMERSLACK, kLeastSlackNs, 0, 0, 0) == 0) {
        previousNs_ = previous;
    }
}

TimerSlackGuard::~TimerSlackGuard() {
    if (previousNs_ > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previousNs_), 0, 0, 0);
}

long TimerSlackGuard::CurrentSlackNs() {
    int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    return slack < 0 ? -1 : slack;
}

}  // namespace tk::qt
