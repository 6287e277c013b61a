#pragma once
// The Linux sound player: each clip on its own PulseAudio stream (libpulse-simple), so the
// server mixes overlapping clips. With no server every clip is skipped, silently.

#include <atomic>

#include "toolkit/threaded_sound_player.h"
#include "toolkit/wav_decoder.h"

namespace tk::pulse {

// Plays one clip to its end, or until `stop`; returns at once when no stream can be opened.
void PlayOnPulse(const DecodedWav& clip, const std::atomic<bool>& stop);

class PulseSoundPlayer final : public ThreadedSoundPlayer {
public:
    PulseSoundPlayer() : ThreadedSoundPlayer(PlayOnPulse) {}
};

}  // namespace tk::pulse
