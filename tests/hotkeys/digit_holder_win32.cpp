// Another program that holds digit keys: registers the main keyboard's digits named on its
// command line as system-wide hotkeys, as a tool bound to them would. Prints "held" once
// they are its own, then keeps them until it is ended.
//   digit_holder_win32.exe 3 7

#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strlen(argv[i]) != 1 || argv[i][0] < '0' || argv[i][0] > '9') {
            std::fprintf(stderr, "not a digit: %s\n", argv[i]);
            return 2;
        }
        // Thread hotkeys (no window): WM_HOTKEY comes to this thread's queue.
        if (!RegisterHotKey(nullptr, i, 0, static_cast<UINT>(argv[i][0]))) {
            std::fprintf(stderr, "digit %s is held already (error %lu)\n", argv[i], GetLastError());
            return 1;
        }
    }
    std::printf("held\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    }
    return 0;
}
