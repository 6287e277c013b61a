#include "toolkit/win32/win32_clock.h"

#include <mmsystem.h>

namespace tk::win32 {
namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION (Windows 10 1803), missing from MinGW's headers.
constexpr DWORD kHighResolutionTimer = 0x00000002;

constexpr std::int64_t kHundredNsPerMs = 10000;

}  // namespace

Win32Clock::Win32Clock() {
    if (!QueryPerformanceFrequency(&frequency_) || frequency_.QuadPart <= 0) {
        frequency_.QuadPart = 1000;  // unreachable since Windows XP; keeps NowMs defined
    }
    timer_.reset(CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS));
    if (!timer_) {
        // Older systems (and Wine) lack high-resolution timers: a plain one, with the
        // scheduler's resolution raised to 1 ms while the clock exists.
        timer_.reset(CreateWaitableTimerW(nullptr, TRUE, nullptr));
        raisedTimerResolution_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
}

Win32Clock::~Win32Clock() {
    if (raisedTimerResolution_) timeEndPeriod(1);
}

std::int64_t Win32Clock::NowMs() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    std::int64_t f = frequency_.QuadPart;
    return now.QuadPart / f * 1000 + now.QuadPart % f * 1000 / f;
}

void Win32Clock::SleepMs(int ms) {
    if (ms <= 0) return;
    LARGE_INTEGER due{};
    due.QuadPart = -kHundredNsPerMs * ms;  // negative: relative to now
    if (timer_ && SetWaitableTimer(timer_.get(), &due, 0, nullptr, nullptr, FALSE) &&
        WaitForSingleObject(timer_.get(), INFINITE) == WAIT_OBJECT_0) {
        return;
    }
    Sleep(static_cast<DWORD>(ms));
}

}  // namespace tk::win32
