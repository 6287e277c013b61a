#pragma once
// Random integers in a closed range: bounds in either order, a negative bound counts as 0.

#include <cstdint>
#include <random>

namespace tk {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int Draw(int low, int high) = 0;
};

class ClockSeededRandom : public RandomSource {
public:
    ClockSeededRandom();  // seeded from the clock
    explicit ClockSeededRandom(std::uint64_t seed) : engine_(seed) {}
    int Draw(int low, int high) override;

private:
    std::mt19937_64 engine_;
};

}  // namespace tk
