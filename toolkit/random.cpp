#include "toolkit/random.h"

#include <time.h>

#include <algorithm>
#include <atomic>

namespace tk {
namespace {

// <chrono> cannot be used here: with a GBK execution character set GCC rejects the "µs"
// literal inside it. clock_gettime exists on both builds (glibc, MinGW's winpthreads).
std::uint64_t ClockSeed() {
    static std::atomic<std::uint64_t> calls{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Sources seeded within one clock tick still differ.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(now.tv_nsec) + 0x9E3779B97F4A7C15u * ++calls;
}

}  // namespace

ClockSeededRandom::ClockSeededRandom() : engine_(ClockSeed()) {}

int ClockSeededRandom::Draw(int low, int high) {
    low = std::max(low, 0);
    high = std::max(high, 0);
    if (low > high) std::swap(low, high);
    return std::uniform_int_distribution<int>(low, high)(engine_);
}

void ClockSeededRandom::Reseed() {
    if (!fixedSeed_) engine_.seed(ClockSeed());
}

}  // namespace tk
