// How much earlier holds and pauses end, from the lateness of the keys sent after them.

#include <gtest/gtest.h>

#include <vector>

#include "common/send_lead.h"

namespace {

struct LeadCase {
    const char* name;
    std::vector<std::int64_t> lateness;  // noted in this order, µs
    std::int64_t leadUs;
};

class SendLeadTest : public ::testing::TestWithParam<LeadCase> {};

TEST_P(SendLeadTest, FollowsTheMedianOfTheLastKeys) {
    SendLead lead;
    for (std::int64_t late : GetParam().lateness) lead.Note(late);
    EXPECT_EQ(lead.Us(), GetParam().leadUs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SendLeadTest,
    ::testing::Values(
        LeadCase{"NothingNotedYet", {}, 0},
        LeadCase{"SteadyLateness", {300, 320, 310}, 310},
        // One wake-up on a busy machine must not make the next holds short.
        LeadCase{"OneLateWakeUpIsIgnored", {300, 300, 40000, 300, 300}, 300},
        // A wait that ended early makes no wait longer than asked.
        LeadCase{"EarlyKeysGiveNoLead", {-200, -150, -300}, 0},
        // Lateness of milliseconds is the machine's, not something to aim for.
        LeadCase{"AtMostAMillisecond", {5000, 6000, 7000}, 1000},
        // Only the last 15 keys count: an old lateness wears off.
        LeadCase{"OldKeysWearOff",
                 {900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900,
                  200, 200, 200, 200, 200, 200, 200, 200},
                 200}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
