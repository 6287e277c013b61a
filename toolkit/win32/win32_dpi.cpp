#include "toolkit/win32/win32_dpi.h"

#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

template <typename Function>
Function Lookup(const wchar_t* module, const char* name) {
    HMODULE library = GetModuleHandleW(module);
    // shcore.dll is not loaded by default; it stays loaded for the process's life. Only
    // from the system folder: a portable copy's folder may hold anything.
    if (!library) library = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) return nullptr;
    FARPROC found = GetProcAddress(library, name);
    // Through the generic function pointer type, which converts to any other.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

struct DpiFunctions {
    GetDpiForWindowFn forWindow = Lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    GetDpiForSystemFn forSystem = Lookup<GetDpiForSystemFn>(L"user32.dll", "GetDpiForSystem");
    GetDpiForMonitorFn forMonitor = Lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    GetSystemMetricsForDpiFn metricForDpi =
        Lookup<GetSystemMetricsForDpiFn>(L"user32.dll", "GetSystemMetricsForDpi");
    AdjustWindowRectExForDpiFn adjustForDpi =
        Lookup<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
};

const DpiFunctions& Functions() {
    static const DpiFunctions functions;
    return functions;
}

bool Plausible(UINT dpi) {
    return dpi >= 48 && dpi <= 960;
}

}  // namespace

UINT SystemDpi() {
    if (Functions().forSystem) {
        UINT dpi = Functions().forSystem();
        if (Plausible(dpi)) return dpi;
    }
    WindowDc screen(nullptr);
    int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return Plausible(static_cast<UINT>(dpi)) ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT WindowDpi(HWND window) {
    if (window && Functions().forWindow) {
        UINT dpi = Functions().forWindow(window);
        if (Plausible(dpi)) return dpi;
    }
    // Windows 8.1 knows monitors' DPIs but not windows'.
    if (window && Functions().forMonitor) {
        UINT x = 0, y = 0;
        HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        if (monitor && SUCCEEDED(Functions().forMonitor(monitor, kEffectiveDpi, &x, &y)) &&
            Plausible(y)) {
            return y;
        }
    }
    return SystemDpi();
}

RECT ScaleBoxToDpi(int x, int y, int width, int height, UINT dpi) {
    return {ScaleToDpi(x, dpi), ScaleToDpi(y, dpi), ScaleToDpi(x + width, dpi),
            ScaleToDpi(y + height, dpi)};
}

int SystemMetricForDpi(int metric, UINT dpi) {
    if (Functions().metricForDpi) return Functions().metricForDpi(metric, dpi);
    return GetSystemMetrics(metric);
}

bool AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
    if (Functions().adjustForDpi) {
        return Functions().adjustForDpi(&rect, style, FALSE, exStyle, dpi) != FALSE;
    }
    return AdjustWindowRectEx(&rect, style, FALSE, exStyle) != FALSE;
}

}  // namespace tk::win32
