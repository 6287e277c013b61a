// How precisely the backend's clock sleeps: plain sleeps of a few lengths, and a 300 ms
// letter pause made of 10 ms steps, once against deadlines counted from its start and once
// as plain 10 ms sleeps (which add up their overshoots); the sleeps and event waits to the
// microsecond that the typing uses, with the thread kept on time as while a code is typed.
// Errors are measured with the standard steady clock, below the millisecond.
//
// Usage: clock_bench   (the Qt build needs a display or QT_QPA_PLATFORM=offscreen)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/backend.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kStepMs = 10;
constexpr int kPauseMs = 300;

double MsSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Runs `work` `runs` times and prints how much longer than `askedMs` each run took.
void Measure(const char* name, int runs, double askedMs, const std::function<void()>& work) {
    std::vector<double> errors;
    for (int i = 0; i < runs; ++i) {
        auto start = Steady::now();
        work();
        errors.push_back(MsSince(start) - askedMs);
    }
    std::sort(errors.begin(), errors.end());
    double sum = 0;
    for (double e : errors) sum += e;
    std::printf("%-34s %5d %+9.3f %+9.3f %+9.3f %+9.3f\n", name, runs, sum / runs, errors.front(),
                errors[errors.size() / 2], errors.back());
}

}  // namespace

int main(int argc, char** argv) {
    auto backend = tk::CreateBackend(argc, argv);
    tk::Clock& clock = backend->GetClock();
    std::printf("%-34s %5s %9s %9s %9s %9s\n", "error in ms", "runs", "mean", "min", "median",
                "max");
    Measure("SleepMs(1)", 200, 1, [&] { clock.SleepMs(1); });
    Measure("SleepMs(10)", 100, 10, [&] { clock.SleepMs(10); });
    Measure("SleepMs(50)", 40, 50, [&] { clock.SleepMs(50); });
    Measure("300 ms pause, steps on deadlines", 10, kPauseMs, [&] {
        std::int64_t start = clock.NowMs();
        for (int k = 1; k * kStepMs <= kPauseMs; ++k) clock.SleepUntilMs(start + k * kStepMs);
    });
    Measure("300 ms pause, plain 10 ms sleeps", 10, kPauseMs, [&] {
        for (int k = 1; k * kStepMs <= kPauseMs; ++k) clock.SleepMs(kStepMs);
    });
    // The hold of a letter: to the microsecond, and while a code is typed, kept on time.
    Measure("SleepUntilUs(now + 10 ms)", 100, kStepMs,
            [&] { clock.SleepUntilUs(clock.NowUs() + kStepMs * 1000); });
    {
        std::unique_ptr<tk::OnTimeGuard> onTime = backend->KeepOnTime();
        Measure("the same, kept on time", 100, kStepMs,
                [&] { clock.SleepUntilUs(clock.NowUs() + kStepMs * 1000); });
        Measure("WaitUntilUs(now + 10 ms), kept on time", 100, kStepMs,
                [&] { backend->WaitUntilUs(clock.NowUs() + kStepMs * 1000); });
    }
    return 0;
}
