#include "tests/sound/sound_probe.h"
#include "toolkit/win32/win32_sound_player.h"

std::unique_ptr<tk::ThreadedSoundPlayer> CreateRealSoundPlayer() {
    return std::make_unique<tk::win32::WaveOutSoundPlayer>();
}
