#pragma once
// Monotonic milliseconds from the performance counter; sleeps on a high-resolution waitable
// timer so that a 10 ms sleep lasts 10 ms, not one 15.6 ms scheduler tick.

#include "toolkit/backend.h"
#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {

class Win32Clock final : public Clock {
public:
    Win32Clock();
    ~Win32Clock() override;
    std::int64_t NowMs() override;
    void SleepMs(int ms) override;
    void SleepUntilMs(std::int64_t deadlineMs) override;
    std::int64_t NowUs() override;
    // To the microsecond: the timer wakes the thread a little early, and it spins the rest.
    void SleepUntilUs(std::int64_t deadlineUs) override;

    // False when the system has no high-resolution timers and sleeps fall back to Sleep.
    bool HasHighResolutionTimer() const { return timer_ != nullptr; }

    // A new high-resolution waitable timer (a plain one where the system has none).
    static UniqueKernelHandle MakeTimer();
    // How early a precise sleep's timer is set to end: timer waits end up to about a
    // millisecond late (Windows, and Wine through its server).
    static constexpr std::int64_t kSpinMarginUs = 1500;

private:
    std::int64_t NowHundredNs() const;
    void SleepHundredNs(std::int64_t duration);

    LARGE_INTEGER frequency_{};
    UniqueKernelHandle timer_;
    bool raisedTimerResolution_ = false;
};

}  // namespace tk::win32
