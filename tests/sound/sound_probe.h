#pragma once
// The real sound player of this build, for the sound probe.

#include <memory>

#include "toolkit/threaded_sound_player.h"

std::unique_ptr<tk::ThreadedSoundPlayer> CreateRealSoundPlayer();
