#pragma once
// The Windows sound player: each clip decoded by our own decoder and played on a waveOut
// stream of its own, so the system mixes overlapping clips. With no output device
// waveOutOpen fails and the clip is skipped, silently.

#include <atomic>

#include "toolkit/threaded_sound_player.h"
#include "toolkit/wav_decoder.h"

namespace tk::win32 {

// Plays one clip to its end, or until `stop`; returns at once when no device can be opened.
void PlayOnWaveOut(const DecodedWav& clip, const std::atomic<bool>& stop);

// Loads the wave drivers, which the first waveOutOpen of a process otherwise does (a few
// hundred milliseconds under Wine, which would make the first clip late).
void LoadWaveOutDrivers();

class WaveOutSoundPlayer final : public ThreadedSoundPlayer {
public:
    WaveOutSoundPlayer()
        : ThreadedSoundPlayer(PlayOnWaveOut, kDefaultMaxVoices, LoadWaveOutDrivers) {}
};

}  // namespace tk::win32
