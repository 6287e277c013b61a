#pragma once
// The Linux clock: CLOCK_MONOTONIC, with sleeps against absolute deadlines so that a run of
// steps does not drift.

#include "toolkit/backend.h"

namespace tk::qt {

class MonotonicClock final : public Clock {
public:
    std::int64_t NowMs() override;
    void SleepMs(int ms) override;
    void SleepUntilMs(std::int64_t deadlineMs) override;
    std::int64_t NowUs() override;
    void SleepUntilUs(std::int64_t deadlineUs) override;
};

}  // namespace tk::qt
