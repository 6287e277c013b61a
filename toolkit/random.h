#pragma once
// Random integers in a closed range: bounds in either order, a negative bound counts as 0.

#include <cstdint>
#include <random>

namespace tk {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int Draw(int low, int high) = 0;
    // Seeds the source anew from the clock; sources with a fixed sequence ignore it.
    virtual void Reseed() {}
};

class ClockSeededRandom : public RandomSource {
public:
    ClockSeededRandom();  // seeded from the clock
    // A fixed sequence for tests: Reseed leaves it alone.
    explicit ClockSeededRandom(std::uint64_t seed) : engine_(seed), fixedSeed_(true) {}
    int Draw(int low, int high) override;
    void Reseed() override;

private:
    std::mt19937_64 engine_;
    bool fixedSeed_ = false;
};

}  // namespace tk
