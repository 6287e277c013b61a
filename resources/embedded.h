#pragma once
// Pictures compiled into the program, as the bytes of their files.

#include <string_view>

#include "toolkit/layout.h"

namespace res {

// A BMP file for banners, an ICO file for icons; empty for Picture::None.
std::string_view PictureBytes(tk::Picture picture);

}  // namespace res
