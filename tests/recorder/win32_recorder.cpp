// A small window that takes the keyboard focus and writes every key message it receives to
// the log file named on its command line (a Windows GUI program's standard output is awkward
// to capture under Wine):
//   press|release vk=<virtual key> scan=0x<scan code with the extended bit 0x100> <time_us>
// with the performance-counter time of arrival in microseconds, one flushed line per message.
// Writes "ready" once it has the focus, and "focus out" when it loses it.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "performance_counter.h"

namespace {

constexpr wchar_t kClassName[] = L"QwRecorder";
constexpr wchar_t kTitle[] = L"qw-recorder";
constexpr int kWidth = 240;
constexpr int kHeight = 80;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

std::unique_ptr<FILE, FileCloser> gLog;
bool gReady = false;

std::int64_t NowUs() {
    return PerformanceCounterUs();
}

void Log(const char* line) {
    std::fputs(line, gLog.get());
    std::fflush(gLog.get());
}

void LogKey(bool press, WPARAM virtualKey, LPARAM lParam, std::int64_t timeUs) {
    // Bits 16..23 hold the scan code and bit 24 the extended-key flag.
    unsigned scan = static_cast<unsigned>((lParam >> 16) & 0x1FF);
    std::fprintf(gLog.get(), "%s vk=%u scan=0x%X %lld\n", press ? "press" : "release",
                 static_cast<unsigned>(virtualKey), scan, static_cast<long long>(timeUs));
    std::fflush(gLog.get());
}

LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            LogKey(true, wParam, lParam, NowUs());
            return 0;  // no menu activation for F10 or Alt: every key is just recorded
        case WM_KEYUP:
        case WM_SYSKEYUP:
            LogKey(false, wParam, lParam, NowUs());
            return 0;
        case WM_SETFOCUS:
            if (!gReady) {
                gReady = true;
                Log("ready\n");
            }
            return 0;
        case WM_KILLFOCUS:
            Log("focus out\n");
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    gLog.reset(_wfopen(argv[1], L"w"));
    LocalFree(argv);
    if (!gLog) return 1;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecorderProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc)) return 1;
    HWND window = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    return 0;
}
