#pragma once
// The fonts of one window: the normal 12-pixel face, the 21-pixel bold title face, and
// underlined variants of both for link labels.

#include "toolkit/layout.h"
#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {

class WindowFonts {
public:
    WindowFonts();
    // Never null: falls back to the system's GUI font when a font cannot be made.
    HFONT Get(FontStyle style, bool underlined) const;

private:
    UniqueFont normal_, normalLink_, title_, titleLink_;
};

}  // namespace tk::win32
