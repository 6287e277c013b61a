#pragma once
// Microseconds of the performance counter: the clock of the Windows recorder's time stamps
// (Wine reads it from CLOCK_MONOTONIC_RAW), for the helpers that time events against them.

#include <windows.h>

#include <cstdint>

inline std::int64_t PerformanceCounterUs() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart / frequency * 1000000 + now.QuadPart % frequency * 1000000 / frequency;
}
