// A small X window that takes the keyboard focus and prints every key event it receives:
//   press|release <keysym name> <keycode> <time_us> <server_ms>
// with the CLOCK_MONOTONIC time of arrival in microseconds and the X server's own time of the
// event (what toolkits compare to tell a repeat), one flushed line per event, so that a test
// or a benchmark can check which keys arrived and measure holds and pauses.
// Prints "ready <window id>" once it has the focus, and "focus out" when it loses it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

constexpr char kTitle[] = "qw-recorder";
constexpr unsigned kWidth = 240;
constexpr unsigned kHeight = 80;

std::int64_t NowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

void PrintKey(XKeyEvent& event, std::int64_t timeUs) {
    // The first keysym of the key: what the key is, whatever the modifiers.
    KeySym keysym = XLookupKeysym(&event, 0);
    const char* name = keysym == NoSymbol ? nullptr : XKeysymToString(keysym);
    std::printf("%s %s %u %lld %lu\n", event.type == KeyPress ? "press" : "release",
                name ? name : "NoSymbol", event.keycode, static_cast<long long>(timeUs),
                event.time);
    std::fflush(stdout);
}

}  // namespace

int main() {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "x11_recorder: cannot open the display\n");
        return 1;
    }
    Display* d = display.get();
    int screen = DefaultScreen(d);
    Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kWidth, kHeight, 0,
                                        BlackPixel(d, screen), WhitePixel(d, screen));
    XStoreName(d, window, kTitle);
    XSelectInput(d, window, KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    XMapRaised(d, window);

    bool ready = false;
    for (;;) {
        XEvent event;
        XNextEvent(d, &event);
        std::int64_t arrivedUs = NowUs();
        switch (event.type) {
            case MapNotify:
                XSetInputFocus(d, window, RevertToParent, CurrentTime);
                break;
            case FocusIn:
                if (!ready) {
                    ready = true;
                    std::printf("ready %lu\n", window);
                    std::fflush(stdout);
                }
                break;
            case FocusOut:
                std::printf("focus out\n");
                std::fflush(stdout);
                break;
            case MappingNotify:
                // A sender may lend a keysym to an unused keycode for one key.
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            case KeyPress:
            case KeyRelease:
                PrintKey(event.xkey, arrivedUs);
                break;
            default:
                break;
        }
    }
}
