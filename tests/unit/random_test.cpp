#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

// Every value the draws produced, over enough draws to see each value of a small range.
std::set<int> Drawn(tk::RandomSource& random, int low, int high) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(random.Draw(low, high));
    return seen;
}

TEST(RandomDraw, ClosedRangeBoundsInEitherOrderNegativeAsZero) {
    struct Case {
        int low, high;
        std::set<int> expected;
    };
    const Case cases[] = {
        {1, 3, {1, 2, 3}},  {3, 1, {1, 2, 3}},  {5, 5, {5}},
        {-5, 2, {0, 1, 2}}, {2, -5, {0, 1, 2}}, {-3, -1, {0}},
    };
    tk::ClockSeededRandom random;
    for (const auto& c : cases) {
        EXPECT_EQ(Drawn(random, c.low, c.high), c.expected) << c.low << ".." << c.high;
    }
}

TEST(RandomDraw, WholeIntRangeStaysInRange) {
    tk::ClockSeededRandom random;
    for (int i = 0; i < 1000; ++i) {
        int value = random.Draw(INT_MAX, 0);
        EXPECT_GE(value, 0);
    }
}

TEST(RandomSeed, FixedSeedRepeatsAndIgnoresReseed) {
    tk::ClockSeededRandom a(42), b(42);
    a.Reseed();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Draw(0, 1000000), b.Draw(0, 1000000));
}

TEST(RandomSeed, ClockSeededSourcesDiffer) {
    tk::ClockSeededRandom a;
    tk::ClockSeededRandom b;
    b.Reseed();
    int same = 0;
    for (int i = 0; i < 20; ++i) same += a.Draw(0, 1000000000) == b.Draw(0, 1000000000);
    EXPECT_LT(same, 20);
}

}  // namespace
