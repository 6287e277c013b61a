// The clock of the backend this program links (fake, Qt or Win32): it never goes back, and
// no sleep ends before the time it was asked for, whether given as a length or a deadline.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "toolkit/backend.h"

namespace {

class ClockTest : public ::testing::Test {
protected:
    std::unique_ptr<tk::Backend> backend_ = tk::CreateBackend(0, nullptr);
    tk::Clock& clock_ = backend_->GetClock();
};

TEST_F(ClockTest, NowNeverGoesBack) {
    std::int64_t previous = clock_.NowMs();
    for (int i = 0; i < 2000; ++i) {
        std::int64_t now = clock_.NowMs();
        ASSERT_GE(now, previous);
        previous = now;
        if (i % 200 == 0) clock_.SleepMs(1);
    }
}

TEST_F(ClockTest, SleepLastsAtLeastTheTimeAsked) {
    for (int ms : {1, 3, 10, 25}) {
        std::int64_t before = clock_.NowMs();
        clock_.SleepMs(ms);
        EXPECT_GE(clock_.NowMs() - before, ms) << "SleepMs(" << ms << ")";
    }
}

// The letter pauses: 10 ms steps, the k-th ending at start + 10k however long the work
// between them took.
TEST_F(ClockTest, StepsAgainstOneStartEndNoEarlierThanTheirDeadlines) {
    std::int64_t start = clock_.NowMs();
    for (int k = 1; k <= 15; ++k) {
        if (k == 5) clock_.SleepMs(7);  // work between two steps
        clock_.SleepUntilMs(start + 10 * k);
        ASSERT_GE(clock_.NowMs(), start + 10 * k) << "step " << k;
    }
}

TEST_F(ClockTest, DeadlinesFarAheadOrPastAreTakenAsTheyCome) {
    std::int64_t now = clock_.NowMs();
    clock_.SleepUntilMs(now - 1000);
    clock_.SleepUntilMs(INT64_MIN / 2);
    std::int64_t deadline = clock_.NowMs() + 20;
    clock_.SleepUntilMs(deadline);
    EXPECT_GE(clock_.NowMs(), deadline);
}

}  // namespace
