#include "toolkit/win32/win32_clock.h"

#include <mmsystem.h>

#include <algorithm>

namespace tk::win32 {
namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION (Windows 10 1803), missing from MinGW's headers.
constexpr DWORD kHighResolutionTimer = 0x00000002;

constexpr std::int64_t kHundredNsPerMs = 10000;
constexpr std::int64_t kHundredNsPerUs = 10;
constexpr std::int64_t kHundredNsPerSecond = 10000000;
constexpr std::int64_t kLongestSleepMs = 0x7fffffff;
// The spin margin's bounds: the most timer waits need (Windows' own lateness, ~1 ms, and
// Wine's), and a least that still covers the wake-up of a thread that has its core.
constexpr std::int64_t kMostSpinUs = 1500;
constexpr std::int64_t kLeastSpinUs = 100;
// Wakes seen before the margin follows them.
constexpr std::size_t kWakesBeforeFollowing = 8;

}  // namespace

Win32Clock::Win32Clock() : spinMarginUs_(kMostSpinUs) {
    if (!QueryPerformanceFrequency(&frequency_) || frequency_.QuadPart <= 0) {
        frequency_.QuadPart = 1000;  // unreachable since Windows XP; keeps NowMs defined
    }
    // Wine 8 accepts the flag, and its timer waits end within ~0.5 ms of the due time.
    timer_ = MakeTimer();
    if (!timer_) {
        // Systems before Windows 10 1803 refuse the flag: Sleep, with the scheduler's
        // resolution raised to 1 ms while the clock exists.
        raisedTimerResolution_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
}

UniqueKernelHandle Win32Clock::MakeTimer() {
    return UniqueKernelHandle(
        CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS));
}

Win32Clock::~Win32Clock() {
    if (raisedTimerResolution_) timeEndPeriod(1);
}

std::int64_t Win32Clock::NowHundredNs() const {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    std::int64_t f = frequency_.QuadPart;
    // In two parts: the counter times 10^7 would overflow after a few days of uptime.
    return now.QuadPart / f * kHundredNsPerSecond + now.QuadPart % f * kHundredNsPerSecond / f;
}

std::int64_t Win32Clock::NowMs() {
    return NowHundredNs() / kHundredNsPerMs;
}

void Win32Clock::SleepMs(int ms) {
    if (ms > 0) SleepHundredNs(kHundredNsPerMs * ms);
}

void Win32Clock::SleepUntilMs(std::int64_t deadlineMs) {
    // Measured below the millisecond, so that steps against one deadline do not add up
    // rounding errors; in whole milliseconds first, so that no deadline overflows.
    std::int64_t now = NowHundredNs();
    std::int64_t nowMs = now / kHundredNsPerMs;
    if (deadlineMs <= nowMs) return;
    std::int64_t leftMs = std::min(deadlineMs - nowMs, kLongestSleepMs);
    SleepHundredNs(leftMs * kHundredNsPerMs - now % kHundredNsPerMs);
}

void Win32Clock::SleepHundredNs(std::int64_t duration) {
    if (ArmTimer(timer_.get(), duration / kHundredNsPerUs) &&
        WaitForSingleObject(timer_.get(), INFINITE) == WAIT_OBJECT_0) {
        return;
    }
    // Sleep counts whole milliseconds: round to the nearest one.
    std::int64_t ms = (duration + kHundredNsPerMs / 2) / kHundredNsPerMs;
    if (ms > 0) Sleep(static_cast<DWORD>(std::min(ms, kLongestSleepMs)));
}

std::int64_t Win32Clock::NowUs() {
    return NowHundredNs() / kHundredNsPerUs;
}

bool Win32Clock::ArmTimer(HANDLE timer, std::int64_t us) {
    LARGE_INTEGER due{};
    due.QuadPart = -std::min(us, kLongestWaitUs) * kHundredNsPerUs;  // negative: relative
    return timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
}

void Win32Clock::SleepUntilUs(std::int64_t deadlineUs) {
    WaitInSteps(deadlineUs - spinMarginUs_, [this](std::int64_t leftUs) {
        SleepHundredNs(leftUs * kHundredNsPerUs);
        return Woken::kTimer;
    });
    // The last stretch: no timer of the system ends this precisely.
    while (NowUs() < deadlineUs) YieldProcessor();
}

std::int64_t Win32Clock::SpinMarginUs() const {
    return spinMarginUs_;
}

void Win32Clock::NoteTimerWake(std::int64_t aimedUs) {
    // A wake before the aim (a message, a fallback Sleep rounding down) tells nothing of it.
    const std::int64_t late = NowUs() - aimedUs;
    if (late < 0) return;
    lateness_[latenessCount_++ % kLatenessKept] = late;
    const std::size_t kept = std::min(latenessCount_, kLatenessKept);
    if (kept < kWakesBeforeFollowing) return;
    std::array<std::int64_t, kLatenessKept> sorted = lateness_;
    const auto nth = sorted.begin() + static_cast<std::ptrdiff_t>(kept * 9 / 10);
    std::nth_element(sorted.begin(), nth, sorted.begin() + static_cast<std::ptrdiff_t>(kept));
    spinMarginUs_ = std::clamp(*nth, kLeastSpinUs, kMostSpinUs);
}

}  // namespace tk::win32
