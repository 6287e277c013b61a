#pragma once
// The fonts of one window: the normal 12-pixel face, the 21-pixel bold title face, and
// underlined variants of both for link labels; pixels at 96 DPI, scaled to the window's DPI.

#include "toolkit/layout.h"
#include "toolkit/win32/win32_dpi.h"
#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {

class WindowFonts {
public:
    explicit WindowFonts(UINT dpi = kDesignDpi);
    // Never null: falls back to the system's GUI font when a font cannot be made.
    HFONT Get(FontStyle style, bool underlined) const;
    // A font one pixel tall, never drawn with: the font of a list view whose rows are sized
    // by other means, since a list view's rows are never lower than its font. May be null.
    HFONT RowMetrics() const { return rowMetrics_.get(); }

private:
    UniqueFont normal_, normalLink_, title_, titleLink_, rowMetrics_;
};

}  // namespace tk::win32
