#pragma once
// Monotonic milliseconds from the performance counter; sleeps on a high-resolution waitable
// timer so that a 10 ms sleep lasts 10 ms, not one 15.6 ms scheduler tick.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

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
    // Sets `timer` to go off `us` from now. Relative, computed anew at each step of a wait:
    // a due time in wall-clock time would follow any change of the system's clock. False for
    // no timer or one the system refused to set.
    static bool ArmTimer(HANDLE timer, std::int64_t us);
    // How early a precise wait's timer is set to end, the rest being spun: as late as this
    // thread's recent timer wakes mostly were (up to about a millisecond on Windows, and
    // through Wine's server), so that the spin buys precision and no more. While wakes come
    // later than the longest margin anyway, the spin is left out by itself.
    std::int64_t SpinMarginUs() const;

    // How one step of a wait ended.
    enum class Woken { kTimer, kOther, kStop };
    // The loop of every precise wait: while the clock is before `wakeUs`, `step` is called
    // with the µs left (at most what one timer wait takes) and waits them out, or less when
    // something else wakes it. A wake of the timer teaches the spin margin how late such
    // wakes come; kStop ends the loop early. False when a step stopped it.
    template <typename Step>
    bool WaitInSteps(std::int64_t wakeUs, Step&& step) {
        for (std::int64_t nowUs = NowUs(); nowUs < wakeUs; nowUs = NowUs()) {
            switch (step(std::min(wakeUs - nowUs, kLongestWaitUs))) {
                case Woken::kTimer:
                    NoteTimerWake(wakeUs);
                    break;
                case Woken::kOther:
                    break;
                case Woken::kStop:
                    return false;
            }
        }
        return true;
    }

private:
    // The longest wait one call of the system takes, in µs (its milliseconds are a DWORD).
    static constexpr std::int64_t kLongestWaitUs = 0x7fffffffLL * 1000;

    // A timer wait aimed at `aimedUs` has just ended: how late it was counts for the margin.
    void NoteTimerWake(std::int64_t aimedUs);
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
