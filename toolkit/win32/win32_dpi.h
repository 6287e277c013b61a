#pragma once
// Dots per inch of the screens the windows are shown on. The layouts are drawn for 96 DPI;
// the program is DPI-aware (its manifest) and scales them itself. The newer DPI functions
// are looked up at run time: older systems and Wine versions lack some of them.

#include <windows.h>

namespace tk::win32 {

constexpr UINT kDesignDpi = 96;

// The DPI of the monitor the window is on where the system tells it per window or per
// monitor, else the system's DPI.
UINT WindowDpi(HWND window);
// The system's DPI (the primary monitor's at logon), from the screen when nothing else says.
UINT SystemDpi();

// A length of the layouts (pixels at 96 DPI) at `dpi`, rounded to the nearest pixel.
inline int ScaleToDpi(int value, UINT dpi) {
    return dpi == kDesignDpi ? value : MulDiv(value, static_cast<int>(dpi), kDesignDpi);
}

// A layout box at `dpi`: its edges are scaled, so boxes that touch keep touching.
RECT ScaleBoxToDpi(int x, int y, int width, int height, UINT dpi);

// GetSystemMetrics for that DPI where the system has it; else the system DPI's metric.
int SystemMetricForDpi(int metric, UINT dpi);

// AdjustWindowRectEx for that DPI where the system has it; else for the system DPI.
bool AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace tk::win32
