#include "tests/sound/sound_probe.h"
#include "toolkit/pulse/pulse_sound_player.h"

std::unique_ptr<tk::ThreadedSoundPlayer> CreateRealSoundPlayer() {
    return std::make_unique<tk::pulse::PulseSoundPlayer>();
}
