#include "toolkit/threaded_sound_player.h"

#include <system_error>
#include <utility>

namespace tk {

ThreadedSoundPlayer::ThreadedSoundPlayer(Output output, std::size_t maxVoices,
                                         std::function<void()> warmUp)
    : output_(std::move(output)), maxVoices_(maxVoices) {
    if (warmUp) StartVoice(std::move(warmUp));
}

ThreadedSoundPlayer::~ThreadedSoundPlayer() {
    stopping_ = true;
    for (Voice& voice : voices_) voice.thread.join();
}

void ThreadedSoundPlayer::Play(const std::string& wavImage) {
    JoinFinishedVoices();
    if (voices_.size() >= maxVoices_) return;
    // Decoding happens on the clip's thread too: Play only copies the image.
    StartVoice([this, image = wavImage] {
        if (const auto clip = DecodeWav(image)) output_(*clip, stopping_);
    });
}

void ThreadedSoundPlayer::StartVoice(std::function<void()> work) {
    Voice& voice = voices_.emplace_back();
    try {
        voice.thread = std::thread([&voice, work = std::move(work)] {
            work();
            voice.finished = true;
        });
    } catch (const std::system_error&) {
        voices_.pop_back();  // no thread to be had: the work is skipped
    }
}

std::size_t ThreadedSoundPlayer::PlayingClips() {
    JoinFinishedVoices();
    return voices_.size();
}

void ThreadedSoundPlayer::JoinFinishedVoices() {
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->finished) {
            it->thread.join();
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tk
