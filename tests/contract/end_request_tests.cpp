// What every backend that can be asked to end in the test's own process does with the
// request: a hold running when it arrives is cut short at once, its handler runs once, from
// the next handling of events, and a question open then is answered as if it were closed.
// Each test runs in a process of its own: a request, once handled, stays.
#include <gtest/gtest.h>

#include "tests/contract/end_request_driver.h"

namespace {

constexpr unsigned kOkCancelBox = 0x1 | 0x30;
constexpr int kIdCancel = 2;

class EndRequestTest : public ::testing::Test {
protected:
    std::unique_ptr<tk::Backend> backend = MakeEndRequestBackend();
    std::vector<bool> handled;  // processEndsOnReturn of each call of the handler

    void SetUp() override {
        backend->OnEndRequest(
            [this](bool processEndsOnReturn) { handled.push_back(processEndsOnReturn); });
    }
    std::int64_t Now() { return backend->GetClock().NowMs(); }
};

TEST_F(EndRequestTest, AHoldIsCutShortWhenTheRequestArrivesAndItsHandlerRunsOnceFromTheEvents) {
    std::int64_t start = Now();
    EXPECT_TRUE(backend->HoldUntilUs((start + 50) * 1000)) << "no request: the hold lasts its time";
    EXPECT_GE(Now(), start + 50);
    EXPECT_FALSE(backend->EndRequested());

    start = Now();
    SendEndRequest(*backend, 100);
    EXPECT_FALSE(backend->HoldUntilUs((start + 5000) * 1000));
    const std::int64_t held = Now() - start;
    EXPECT_GE(held, 100);
    EXPECT_LT(held, 2000) << "woken by the request, not by the end of the hold";
    EXPECT_TRUE(backend->EndRequested());
    EXPECT_TRUE(handled.empty()) << "no handler runs inside a hold";

    EXPECT_FALSE(backend->HoldUntilUs((Now() + 5000) * 1000)) << "a request that came before";
    backend->ProcessPendingEvents();
    backend->ProcessPendingEvents();
    EXPECT_EQ(handled, std::vector<bool>{false});
}

TEST_F(EndRequestTest, AQuestionOpenWhenTheRequestIsHandledIsAnsweredAsClosed) {
    SendEndRequest(*backend, 0);
    EXPECT_EQ(backend->NativeMessageBox("确定要退出吗？", "苏木：", kOkCancelBox), kIdCancel);
    EXPECT_EQ(handled, std::vector<bool>{false});
}

}  // namespace
