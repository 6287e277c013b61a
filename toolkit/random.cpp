#include "toolkit/random.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace tk {
namespace {

std::uint64_t ClockSeed() {
    static std::atomic<std::uint64_t> calls{0};
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // Sources seeded within one clock tick still differ.
    return static_cast<std::uint64_t>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) +
           0x9E3779B97F4A7C15u * ++calls;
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
