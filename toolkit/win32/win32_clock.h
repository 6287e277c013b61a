#pragma once
// Monotonic milliseconds from the performance counter; sleeps on a waitable timer so that a
// 10 ms sleep lasts 10 ms, not one 15.6 ms scheduler tick.

#include "toolkit/backend.h"
#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {

class Win32Clock final : public Clock {
public:
    Win32Clock();
    ~Win32Clock() override;
    std::int64_t NowMs() override;
    void SleepMs(int ms) override;

private:
    LARGE_INTEGER frequency_{};
    UniqueKernelHandle timer_;
    bool raisedTimerResolution_ = false;
};

}  // namespace tk::win32
