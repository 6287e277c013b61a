#pragma once
// Embedded picture files (BMP and ICO images in memory) turned into GDI objects.

#include <windows.h>

#include <string_view>

#include "toolkit/win32/win32_dpi.h"
#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {

bool IsBmpFile(std::string_view bytes);

// A device-dependent bitmap of the whole BMP image; null when the bytes are no usable BMP.
UniqueBitmap BitmapFromBmpFile(std::string_view bytes, SIZE& size);

// The BMP image, drawn for 96 DPI, at `dpi`: resampled smoothly to its scaled size; at
// 96 DPI the same as BitmapFromBmpFile. `size` receives the size it has.
UniqueBitmap ScaledBitmapFromBmpFile(std::string_view bytes, UINT dpi, SIZE& size);

// The icon of an ICO file nearest to `pixels` square (the smallest one not smaller, else the
// largest), resampled smoothly when its size differs; null when the bytes are no usable ICO.
UniqueIcon IconFromIcoFile(std::string_view bytes, int pixels);

}  // namespace tk::win32
