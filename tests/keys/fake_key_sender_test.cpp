// The fake backend's key sender and clock: tests of the typing compare the key events it
// records, at the virtual times they were sent, so these must be exact.

#include <gtest/gtest.h>

#include <vector>

#include "toolkit/fake/fake_backend.h"

namespace {

using tk::SentKey;

class FakeKeysTest : public ::testing::Test {
protected:
    tk::FakeBackend backend_;
    tk::Clock& clock_ = backend_.GetClock();
    tk::KeySender& keys_ = backend_.GetKeySender();
};

TEST_F(FakeKeysTest, RecordsEachEventWithTheVirtualTimeItWasSentAt) {
    backend_.VirtualTime().Advance(1000);
    keys_.Send('A', false);
    clock_.SleepMs(120);
    keys_.Send('A', true);
    clock_.SleepUntilMs(1000 + 120 + 30);
    keys_.Send(0xFF, false);
    keys_.Send(0xFF, true);
    std::vector<SentKey> expected = {
        {'A', false, 1000}, {'A', true, 1120}, {0xFF, false, 1150}, {0xFF, true, 1150}};
    EXPECT_EQ(backend_.Keys().Sent(), expected);
}

TEST_F(FakeKeysTest, KeepsTheStateOfEveryKey) {
    keys_.Send('A', false);
    keys_.Send(0x60, false);
    keys_.Send('A', true);
    EXPECT_FALSE(backend_.Keys().IsDown('A'));
    EXPECT_TRUE(backend_.Keys().IsDown(0x60));
    EXPECT_FALSE(backend_.Keys().IsDown('B'));
    keys_.Send(0x60, true);
    EXPECT_FALSE(backend_.Keys().IsDown(0x60));
}

TEST_F(FakeKeysTest, IgnoresCodesNoKeyboardHas) {
    keys_.Send(256, false);
    keys_.Send(1000, true);
    EXPECT_TRUE(backend_.Keys().Sent().empty());
    EXPECT_FALSE(backend_.Keys().IsDown(256));
}

TEST_F(FakeKeysTest, SleepUntilMovesTheVirtualTimeExactlyToTheDeadline) {
    clock_.SleepUntilMs(35);
    EXPECT_EQ(clock_.NowMs(), 35);
    clock_.SleepUntilMs(20);  // already past: no sleep
    EXPECT_EQ(clock_.NowMs(), 35);
    clock_.SleepMs(-5);
    EXPECT_EQ(clock_.NowMs(), 35);
}

}  // namespace
