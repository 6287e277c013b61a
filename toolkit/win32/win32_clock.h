#pragma once
// Monotonic milliseconds from the performance counter; sleeps on a high-resolution waitable
// timer so that a 10 ms sleep lasts 10 ms, not one 15.6 ms scheduler tick.

#include <array>
#include <cstddef>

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
    // How early a precise wait's timer is set to end, the rest being spun: as late as this
    // thread's recent timer wakes mostly were (up to about a millisecond on Windows, and
    // through Wine's server), so that the spin buys precision and no more. While wakes come
    // later than the longest margin anyway, the spin is left out by itself.
    std::int64_t SpinMarginUs() const;
    // A timer wait aimed at `aimedUs` has just ended: how late it was counts for the margin.
    void NoteTimerWake(std::int64_t aimedUs);

private:
    std::int64_t NowHundredNs() const;
    void SleepHundredNs(std::int64_t duration);

    LARGE_INTEGER frequency_{};
    UniqueKernelHandle timer_;
    bool raisedTimerResolution_ = false;
    // The latest timer wakes' lateness in µs, a ring; the margin is their ~90th percentile.
    static constexpr std::size_t kLatenessKept = 32;
    std::array<std::int64_t, kLatenessKept> lateness_{};
    std::size_t latenessCount_ = 0;
    std::int64_t spinMarginUs_;
};

}  // namespace tk::win32
