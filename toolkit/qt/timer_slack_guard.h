#pragma once
// Linux: the calling thread's timer slack at its minimum while the guard lives. A sleeping
// thread's wake-up may be put off by its slack (50 µs by default) so that the kernel can
// batch timers; an ordinary process may lower its own.

#include "toolkit/backend.h"

namespace tk::qt {

class TimerSlackGuard final : public OnTimeGuard {
public:
    TimerSlackGuard();
    ~TimerSlackGuard() override;
    TimerSlackGuard(const TimerSlackGuard&) = delete;
    TimerSlackGuard& operator=(const TimerSlackGuard&) = delete;

    // The slack of the calling thread in nanoseconds, or -1 when it cannot be read.
    static long CurrentSlackNs();

private:
    long previousNs_ = -1;  // -1: nothing changed, nothing to restore
};

}  // namespace tk::qt
