#pragma once
// Plays each clip on a thread of its own, so that Play returns at once and clips overlap
// (the sound system mixes the streams). The destructor asks every clip still playing to stop
// and joins its thread: no thread outlives the player.

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <thread>

#include "toolkit/backend.h"
#include "toolkit/wav_decoder.h"

namespace tk {

class ThreadedSoundPlayer : public SoundPlayer {
public:
    // Plays a decoded clip on the calling thread until it ends or `stop` turns true, then
    // returns; when the clip cannot be played it returns at once, saying nothing.
    using Output = std::function<void(const DecodedWav& clip, const std::atomic<bool>& stop)>;

    // Clips beyond this many playing at once are skipped: a held key cannot pile up threads.
    static constexpr std::size_t kDefaultMaxVoices = 16;

    // `warmUp`, when given, runs at once on a thread of its own: it can load the sound
    // system so that the first clip starts as promptly as the others.
    explicit ThreadedSoundPlayer(Output output, std::size_t maxVoices = kDefaultMaxVoices,
                                 std::function<void()> warmUp = {});
    ~ThreadedSoundPlayer() override;
    ThreadedSoundPlayer(const ThreadedSoundPlayer&) = delete;
    ThreadedSoundPlayer& operator=(const ThreadedSoundPlayer&) = delete;

    // Call these from one thread (the UI thread).
    void Play(const std::string& wavImage) override;
    std::size_t PlayingClips();  // clips (and the warm-up) whose threads have not ended yet

private:
    struct Voice {
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void StartVoice(std::function<void()> work);
    void JoinFinishedVoices();

    Output output_;
    std::size_t maxVoices_;
    std::atomic<bool> stopping_{false};
    std::list<Voice> voices_;  // a list: each thread holds on to its own entry
};

}  // namespace tk
