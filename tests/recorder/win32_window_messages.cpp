// Sends the program's main window what Windows sends it when it is closed from outside or
// when the session ends, and reads the keyboard state the system keeps, for the tests of how
// the program ends (tests/e2e/endings.py). A console program: it prints what it saw.
//   win32_window_messages close        posts WM_CLOSE, as taskkill without /F does, and prints
//                                      when ("close posted at <us>", the recorder's clock)
//   win32_window_messages end-session  sends WM_QUERYENDSESSION, then WM_ENDSESSION as the
//                                      system does at a logoff
//   win32_window_messages keys-down    prints "down:" and every virtual key held down

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "performance_counter.h"

namespace {

constexpr wchar_t kProgramWindowClass[] = L"QingwuWindow";
constexpr UINT kSessionTimeoutMs = 5000;  // what the system gives each program

int Close(HWND window) {
    long long postedUs = PerformanceCounterUs();
    if (!PostMessageW(window, WM_CLOSE, 0, 0)) return 1;
    std::printf("close posted at %lld\n", postedUs);
    return 0;
}

int EndSession(HWND window) {
    DWORD_PTR agreed = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, kSessionTimeoutMs,
                             &agreed)) {
        std::printf("no answer to WM_QUERYENDSESSION (%lu)\n", GetLastError());
        return 1;
    }
    std::printf("WM_QUERYENDSESSION answered %d\n", agreed ? 1 : 0);
    DWORD_PTR ignored = 0;
    // The program may end before it answers: no answer is what such an end looks like.
    SendMessageTimeoutW(window, WM_ENDSESSION, agreed ? TRUE : FALSE, 0, SMTO_NORMAL,
                        kSessionTimeoutMs, &ignored);
    std::printf("WM_ENDSESSION sent\n");
    return 0;
}

int KeysDown() {
    std::printf("down:");
    for (int key = 8; key < 255; ++key) {  // past the mouse buttons
        if (GetAsyncKeyState(key) & 0x8000) std::printf(" %d", key);
    }
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (std::strcmp(argv[1], "keys-down") == 0) return KeysDown();
    HWND window = FindWindowW(kProgramWindowClass, nullptr);
    if (!window) {
        std::printf("no window of the program\n");
        return 1;
    }
    if (std::strcmp(argv[1], "close") == 0) return Close(window);
    if (std::strcmp(argv[1], "end-session") == 0) return EndSession(window);
    return 2;
}
