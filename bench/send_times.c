// Loaded into a sender with LD_PRELOAD by bench/typing_timing.py: writes one line per
// XTestFakeKeyEvent call, "<press|release> <keycode> <CLOCK_MONOTONIC us>", to the file
// named by QW_SEND_TIMES, so that a key's time of sending can be set beside the X server's
// time of handling it and the recorder's time of arrival (all three on the monotonic clock).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef int (*FakeKeyEvent)(void*, unsigned, int, unsigned long);

int XTestFakeKeyEvent(void* display, unsigned keycode, int press, unsigned long delay) {
    static FakeKeyEvent real;
    static int log = -2;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!real) real = (FakeKeyEvent)dlsym(RTLD_NEXT, "XTestFakeKeyEvent");
    if (log == -2) {
        const char* path = getenv("QW_SEND_TIMES");
        log = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (log >= 0) {
        char line[64];
        int n = snprintf(line, sizeof line, "%s %u %lld\n", press ? "press" : "release", keycode,
                         (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
        if (write(log, line, (size_t)n) != n) {
            // A lost line shows as a missing sample; nothing else to do from here.
        }
    }
    return real(display, keycode, press, delay);
}
