#pragma once
// Pictures and sounds compiled into the program, as the bytes of their files.

#include <string>
#include <string_view>

#include "toolkit/layout.h"

namespace res {

// A BMP file for banners, an ICO file for icons; empty for Picture::None.
std::string_view PictureBytes(tk::Picture picture);

// The typing routine's clips, as complete RIFF/WAVE files ready for SoundPlayer::Play.
const std::string& BusySound();    // a digit arrived while a code is being typed
const std::string& LetterSound();  // after a letter, or at the end when there is no pause
const std::string& DoneSound();    // at the end of a code typed with pauses

}  // namespace res
