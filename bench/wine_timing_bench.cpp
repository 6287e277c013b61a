// What Wine itself allows in timing, measured by a minimal Win32 program with nothing of the
// tool in it: how late its timer waits end (a high-resolution waitable timer with a relative
// and an absolute due time, the same timer waited on together with the message queue, Sleep,
// and a timer that ends a little early followed by a spin to the deadline), and how its own
// synthetic keys reach its own focused window (keybd_event to the arrival of WM_KEYDOWN, and
// how far a 50 ms hold and a 60 ms pause seen there are from what the sender kept).
//
// Usage: wine_timing_bench.exe [--rounds N]   (on an X display, under tests/support/wine-env.sh)
// Errors in ms: mean of the absolute error, p95 of the absolute error, worst.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include "tests/recorder/performance_counter.h"

namespace {

constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr std::int64_t kHundredNsPerUs = 10;
constexpr int kStepUs = 10000;
constexpr int kHoldUs = 50000;
constexpr int kPauseUs = 60000;
constexpr int kSpinMarginUs = 1500;
constexpr WPARAM kKey = 'A';

std::int64_t NowUs() {
    return PerformanceCounterUs();
}

void Print(const char* name, std::vector<double> errorsMs) {
    if (errorsMs.empty()) {
        std::printf("%-46s no samples\n", name);
        return;
    }
    std::vector<double> absolute;
    double sum = 0;
    for (double e : errorsMs) {
        absolute.push_back(std::fabs(e));
        sum += std::fabs(e);
    }
    std::sort(absolute.begin(), absolute.end());
    double worst = *std::max_element(errorsMs.begin(), errorsMs.end(), [](double a, double b) {
        return std::fabs(a) < std::fabs(b);
    });
    size_t p95 = std::min(absolute.size() - 1, absolute.size() * 95 / 100);
    std::printf("%-46s %5zu %8.3f %8.3f %+9.3f\n", name, errorsMs.size(), sum / errorsMs.size(),
                absolute[p95], worst);
    std::fflush(stdout);
}

// Runs `wait(deadlineUs)` for steps of kStepUs and collects how late each one ended.
std::vector<double> Lateness(int rounds, const std::function<void(std::int64_t)>& wait) {
    std::vector<double> errors;
    for (int i = 0; i < rounds; ++i) {
        std::int64_t deadline = NowUs() + kStepUs;
        wait(deadline);
        errors.push_back((NowUs() - deadline) / 1000.0);
    }
    return errors;
}

void SpinUntil(std::int64_t deadlineUs) {
    while (NowUs() < deadlineUs) YieldProcessor();
}

// The bench's own window: it takes the focus and notes when its key messages arrive.
struct KeyWindow {
    HWND window = nullptr;
    std::vector<std::int64_t> downs, ups, hotkeys;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<KeyWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == WM_HOTKEY) {
            // As the tool does: the hotkey's letter goes out at once.
            self->hotkeys.push_back(NowUs());
            keybd_event(static_cast<BYTE>(kKey), 0x1E, 0, 0);
            keybd_event(static_cast<BYTE>(kKey), 0x1E, KEYEVENTF_KEYUP, 0);
            return 0;
        }
        if (self && (message == WM_KEYDOWN || message == WM_KEYUP) && wParam == kKey) {
            (message == WM_KEYDOWN ? self->downs : self->ups).push_back(NowUs());
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    bool Open() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QwWineTimingBench";
        if (!RegisterClassExW(&wc)) return false;
        window = CreateWindowExW(0, wc.lpszClassName, L"qw-wine-timing", WS_OVERLAPPEDWINDOW, 0, 0,
                                 240, 80, nullptr, nullptr, wc.hInstance, nullptr);
        if (!window) return false;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        SetFocus(window);
        Pump(NowUs() + 500000);
        return GetFocus() == window;
    }

    // Handles messages until the deadline.
    void Pump(std::int64_t deadlineUs) {
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            std::int64_t left = deadlineUs - NowUs();
            if (left <= 0) return;
            MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left / 1000 + 1),
                                        QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }
};

// Wine's own way from a digit's press to a hotkey's letter: the digit is a hotkey of the bench
// window, pressed with keybd_event; on WM_HOTKEY the window sends its letter at once.
void MeasureHotkey(KeyWindow& keys, int rounds) {
    constexpr int kDigit = '5';
    if (!RegisterHotKey(keys.window, 1, MOD_NOREPEAT, kDigit)) {
        std::printf("hotkey: refused, skipped\n");
        return;
    }
    keys.downs.clear();
    keys.ups.clear();
    std::vector<std::int64_t> pressed;
    for (int i = 0; i < rounds; ++i) {
        pressed.push_back(NowUs());
        keybd_event(static_cast<BYTE>(kDigit), 0x06, 0, 0);
        keybd_event(static_cast<BYTE>(kDigit), 0x06, KEYEVENTF_KEYUP, 0);
        keys.Pump(NowUs() + 30000);
    }
    UnregisterHotKey(keys.window, 1);
    size_t n = std::min({keys.hotkeys.size(), keys.downs.size(), pressed.size()});
    std::vector<double> toHotkey, toLetter;
    for (size_t i = 0; i < n; ++i) {
        toHotkey.push_back((keys.hotkeys[i] - pressed[i]) / 1000.0);
        toLetter.push_back((keys.downs[i] - pressed[i]) / 1000.0);
    }
    std::printf("(%zu of %d hotkeys arrived)\n", keys.hotkeys.size(), rounds);
    Print("digit's keybd_event to WM_HOTKEY", toHotkey);
    Print("digit's keybd_event to the letter's WM_KEYDOWN", toLetter);
}

void MeasureKeys(int rounds) {
    KeyWindow keys;
    if (!keys.Open()) {
        std::printf("keys: the bench window did not get the focus, skipped\n");
        return;
    }
    // The sender keeps its own times with a spin, so that only the path through Wine is seen.
    std::vector<std::int64_t> sentDown, sentUp;
    std::int64_t next = NowUs() + 20000;
    for (int i = 0; i < rounds; ++i) {
        SpinUntil(next);
        sentDown.push_back(NowUs());
        keybd_event(static_cast<BYTE>(kKey), 0x1E, 0, 0);
        keys.Pump(next + 3000);  // the press arrives meanwhile
        SpinUntil(next + kHoldUs);
        sentUp.push_back(NowUs());
        keybd_event(static_cast<BYTE>(kKey), 0x1E, KEYEVENTF_KEYUP, 0);
        keys.Pump(next + kHoldUs + 3000);
        next += kHoldUs + kPauseUs;
    }
    keys.Pump(NowUs() + 200000);
    size_t n = std::min({keys.downs.size(), keys.ups.size(), sentDown.size()});
    std::vector<double> latency, holds, pauses;
    for (size_t i = 0; i < n; ++i) {
        latency.push_back((keys.downs[i] - sentDown[i]) / 1000.0);
        holds.push_back((keys.ups[i] - keys.downs[i] - (sentUp[i] - sentDown[i])) / 1000.0);
        if (i + 1 < n) {
            pauses.push_back((keys.downs[i + 1] - keys.ups[i] - (sentDown[i + 1] - sentUp[i])) /
                             1000.0);
        }
    }
    std::printf("(%zu of %d presses arrived)\n", keys.downs.size(), rounds);
    Print("keybd_event to WM_KEYDOWN in its own window", latency);
    Print("hold seen minus hold sent", holds);
    Print("pause seen minus pause sent", pauses);
    MeasureHotkey(keys, rounds);
    DestroyWindow(keys.window);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 200;
    if (argc == 3 && std::string_view(argv[1]) == "--rounds") rounds = std::atoi(argv[2]);
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (!timer) {
        std::printf("no high-resolution waitable timer\n");
        return 1;
    }
    std::printf("%-46s %5s %8s %8s %9s\n", "error in ms", "n", "mean|e|", "p95|e|", "worst");
    Print("waitable timer, relative due time, 10 ms", Lateness(rounds, [&](std::int64_t deadline) {
              LARGE_INTEGER due{};
              due.QuadPart = -(deadline - NowUs()) * kHundredNsPerUs;
              SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
              WaitForSingleObject(timer, INFINITE);
          }));
    Print("waitable timer, absolute due time, 10 ms", Lateness(rounds, [&](std::int64_t deadline) {
              FILETIME now{};
              GetSystemTimePreciseAsFileTime(&now);
              LARGE_INTEGER due{};
              due.QuadPart =
                  (static_cast<std::int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) +
                  (deadline - NowUs()) * kHundredNsPerUs;
              SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
              WaitForSingleObject(timer, INFINITE);
          }));
    Print("the same timer with the message queue", Lateness(rounds, [&](std::int64_t deadline) {
              LARGE_INTEGER due{};
              due.QuadPart = -(deadline - NowUs()) * kHundredNsPerUs;
              SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
              MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
          }));
    Print("Sleep(10)", Lateness(rounds, [&](std::int64_t) { Sleep(10); }));
    Print("timer to 1.5 ms before, then a spin", Lateness(rounds, [&](std::int64_t deadline) {
              LARGE_INTEGER due{};
              due.QuadPart = -(deadline - kSpinMarginUs - NowUs()) * kHundredNsPerUs;
              SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
              WaitForSingleObject(timer, INFINITE);
              SpinUntil(deadline);
          }));
    CloseHandle(timer);
    MeasureKeys(rounds / 2);
    return 0;
}
