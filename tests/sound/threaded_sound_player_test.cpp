// The threaded player with a stand-in output that plays until the test lets it end or the
// player asks it to stop: Play returns while clips play, clips overlap, the destructor stops
// and joins them, and clips that cannot be played are skipped.
#include "toolkit/threaded_sound_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/sound/wav_images.h"

namespace {

using namespace wav_images;

// Outputs that "play" until released (or stopped), and what they saw.
class StandInOutput {
public:
    tk::ThreadedSoundPlayer::Output Output() {
        return [this](const tk::DecodedWav& clip, const std::atomic<bool>& stop) {
            std::unique_lock lock(mutex_);
            frames_.push_back(clip.Frames());
            ++playing_;
            changed_.notify_all();
            // Polls `stop` as a real output does between writes.
            while (!released_ && !stop) changed_.wait_for(lock, std::chrono::milliseconds(1));
            if (stop) ++stopped_;
            --playing_;
            ++ended_;
            changed_.notify_all();
        };
    }

    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    // Waits for a state; the limit only keeps a broken player from hanging the test.
    template <typename Predicate>
    bool WaitUntil(Predicate predicate) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return predicate(*this); });
    }

    int Playing() const { return playing_; }
    int Ended() const { return ended_; }
    int Stopped() const { return stopped_; }
    std::vector<std::size_t> Frames() const { return frames_; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int playing_ = 0;
    int ended_ = 0;
    int stopped_ = 0;
    std::vector<std::size_t> frames_;
};

std::string Clip(std::size_t frames) {
    return Riff({Chunk("fmt ", PcmFmt(1, 8000, 8)), Chunk("data", std::string(frames, '\x80'))});
}

TEST(ThreadedSoundPlayer, PlayReturnsWhileClipsPlayAndTheyOverlap) {
    StandInOutput output;
    {
        tk::ThreadedSoundPlayer player(output.Output());
        player.Play(Clip(10));  // the stand-in holds it until released: Play must not wait
        player.Play(Clip(20));
        ASSERT_TRUE(output.WaitUntil([](auto& o) { return o.Playing() == 2; }))
            << "the second clip did not start while the first was playing";
        output.Release();
        ASSERT_TRUE(output.WaitUntil([](auto& o) { return o.Ended() == 2; }));
        EXPECT_EQ(output.Stopped(), 0);
    }
    auto frames = output.Frames();
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<std::size_t>{10, 20})) << "each clip decoded once";
}

TEST(ThreadedSoundPlayer, DestructorStopsPlayingClipsAndJoinsTheirThreads) {
    StandInOutput output;
    {
        tk::ThreadedSoundPlayer player(output.Output());
        player.Play(Clip(10));
        player.Play(Clip(10));
        ASSERT_TRUE(output.WaitUntil([](auto& o) { return o.Playing() == 2; }));
    }
    // Read without waiting: the threads must already be gone.
    EXPECT_EQ(output.Ended(), 2);
    EXPECT_EQ(output.Stopped(), 2);
}

TEST(ThreadedSoundPlayer, SkipsClipsItCannotDecode) {
    StandInOutput output;
    output.Release();
    {
        tk::ThreadedSoundPlayer player(output.Output());
        player.Play("");
        player.Play("RIFF garbage");
        player.Play(Riff({Chunk("fmt ", PcmFmt(1, 8000, 24)), Chunk("data", "abc")}));
    }
    EXPECT_EQ(output.Ended(), 0);
}

// Beyond the limit a clip is dropped, and a voice that has ended frees its place.
TEST(ThreadedSoundPlayer, PlaysAtMostTheLimitAtOnce) {
    StandInOutput output;
    tk::ThreadedSoundPlayer player(output.Output(), 2);
    for (int i = 0; i < 3; ++i) player.Play(Clip(10));
    ASSERT_TRUE(output.WaitUntil([](auto& o) { return o.Playing() == 2; }));
    EXPECT_EQ(player.PlayingClips(), 2u);
    output.Release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (player.PlayingClips() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(player.PlayingClips(), 0u);
    player.Play(Clip(30));
    ASSERT_TRUE(output.WaitUntil([](auto& o) { return o.Ended() == 3; }));
    EXPECT_EQ(output.Frames(), (std::vector<std::size_t>{10, 10, 30}));
}

// The warm-up runs beside the constructor's caller, counts as playing until it ends, and is
// joined by the destructor.
TEST(ThreadedSoundPlayer, WarmUpRunsOnItsOwnThreadAndIsJoined) {
    std::atomic<bool> release{false};
    std::atomic<bool> warmedUp{false};
    {
        tk::ThreadedSoundPlayer player(
            [](const tk::DecodedWav&, const std::atomic<bool>&) {},
            tk::ThreadedSoundPlayer::kDefaultMaxVoices,
            [&] {
                while (!release) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                warmedUp = true;
            });
        EXPECT_EQ(player.PlayingClips(), 1u) << "the constructor waited for the warm-up";
        release = true;
    }
    EXPECT_TRUE(warmedUp);
}

}  // namespace
