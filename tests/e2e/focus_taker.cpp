// A game that keeps opening: each round a new X client connects, maps a window, takes the
// keyboard focus and, as soon as it has it, a digit is pressed (through XTEST on a connection
// of its own, as a keyboard would). The client then records which keys reach its window until
// the expected code has arrived or the time is up, and goes away again. Every other round the
// window gives the focus back to the pointer's window when it goes (RevertToPointerRoot), so
// that the next client takes the focus from whatever window is under the pointer.
//
//   focus_taker --rounds N --digit KEYSYM --expect LETTERS [--timeout-ms MS]
//               [--pointer-over X,Y]
//
// Prints one flushed line per round ("round <n> typed <letters>, the first after <us> us" or
// "round <n> lost: <what arrived>") and at the end "typed <k> of <n>". The exit status is 0
// only when every round typed the code. --pointer-over moves the pointer to a point (e.g. over
// the program's own window) before the rounds, so that a check that looks at the window
// under the pointer would be misled.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr unsigned kWidth = 200;
constexpr unsigned kHeight = 60;
constexpr long kRoundGapMs = 50;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::int64_t NowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

// Waits until the display has an event or the deadline passes; false at the deadline.
bool WaitForEvent(Display* display, std::int64_t deadlineUs) {
    while (XPending(display) == 0) {
        std::int64_t left = deadlineUs - NowUs();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left / 1000) + 1);
    }
    return true;
}

struct Options {
    int rounds = 200;
    std::string digit = "3";
    std::string expect;  // lower-case letters, one per key of the code
    int timeoutMs = 3000;
    int pointerX = -1, pointerY = -1;
};

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--rounds") {
            options.rounds = std::atoi(value);
        } else if (name == "--digit") {
            options.digit = value;
        } else if (name == "--expect") {
            options.expect = value;
        } else if (name == "--timeout-ms") {
            options.timeoutMs = std::atoi(value);
        } else if (name == "--pointer-over") {
            if (std::sscanf(value, "%d,%d", &options.pointerX, &options.pointerY) != 2)
                return false;
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.rounds > 0 && !options.expect.empty();
}

// One round: a new client, its window focused, the digit pressed, the keys that arrive.
// Returns the keys pressed in the window (a key of more than one letter in angle brackets).
std::string Round(Display* keyboard, KeyCode digit, const Options& options, int revertTo,
                  std::int64_t& firstAfterUs) {
    DisplayPtr client(XOpenDisplay(nullptr));
    if (!client) return "(no connection)";
    Display* d = client.get();
    int screen = DefaultScreen(d);
    Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 300, 500, kWidth, kHeight, 0,
                                        BlackPixel(d, screen), WhitePixel(d, screen));
    XStoreName(d, window, "qw-focus-taker");
    XSelectInput(d, window, KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    XMapRaised(d, window);

    const std::int64_t deadline = NowUs() + options.timeoutMs * 1000LL;
    std::string arrived;
    bool focused = false;
    size_t released = 0;
    std::int64_t pressedAt = 0;
    while (released < options.expect.size() && WaitForEvent(d, deadline)) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == MapNotify && event.xmap.window == window) {
            XSetInputFocus(d, window, revertTo, CurrentTime);
            XFlush(d);
        } else if (event.type == FocusIn && !focused) {
            focused = true;
            // The player presses the digit the moment the game has the keyboard.
            XTestFakeKeyEvent(keyboard, digit, True, CurrentTime);
            XTestFakeKeyEvent(keyboard, digit, False, CurrentTime);
            XFlush(keyboard);
            pressedAt = NowUs();
        } else if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == KeyPress || event.type == KeyRelease) {
            KeySym keysym = XLookupKeysym(&event.xkey, 0);
            const char* name = XKeysymToString(keysym);
            std::string key = name ? name : "?";
            if (event.type == KeyPress) {
                if (arrived.empty()) firstAfterUs = NowUs() - pressedAt;
                arrived += key.size() == 1 ? key : "<" + key + ">";
            } else if (key.size() == 1 && options.expect.find(key[0]) != std::string::npos) {
                ++released;
            }
        }
    }
    if (!focused) arrived = "(never focused) " + arrived;
    XDestroyWindow(d, window);
    XSync(d, False);
    return arrived;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: focus_taker --rounds N --digit KEYSYM --expect LETTERS "
                     "[--timeout-ms MS] [--pointer-over X,Y]\n");
        return 2;
    }
    DisplayPtr keyboard(XOpenDisplay(nullptr));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!keyboard || !XTestQueryExtension(keyboard.get(), &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "focus_taker: no X display with XTEST\n");
        return 2;
    }
    KeyCode digit = XKeysymToKeycode(keyboard.get(), XStringToKeysym(options.digit.c_str()));
    if (digit == 0) {
        std::fprintf(stderr, "focus_taker: no key for %s\n", options.digit.c_str());
        return 2;
    }
    if (options.pointerX >= 0) {
        XWarpPointer(keyboard.get(), None, DefaultRootWindow(keyboard.get()), 0, 0, 0, 0,
                     options.pointerX, options.pointerY);
        XSync(keyboard.get(), False);
    }
    int typed = 0;
    for (int round = 1; round <= options.rounds; ++round) {
        // The program ends a code with an event pass and a sound after its last key: a digit
        // pressed in that instant would find it still busy, and is refused by design.
        if (round > 1) {
            timespec gap{0, kRoundGapMs * 1000000L};
            nanosleep(&gap, nullptr);
        }
        std::int64_t firstAfterUs = 0;
        int revertTo = round % 2 == 0 ? RevertToPointerRoot : RevertToParent;
        std::string arrived = Round(keyboard.get(), digit, options, revertTo, firstAfterUs);
        if (arrived == options.expect) {
            ++typed;
            std::printf("round %d typed %s, the first after %lld us\n", round, arrived.c_str(),
                        static_cast<long long>(firstAfterUs));
        } else {
            std::printf("round %d lost: %s\n", round,
                        arrived.empty() ? "nothing" : arrived.c_str());
        }
        std::fflush(stdout);
    }
    std::printf("typed %d of %d\n", typed, options.rounds);
    return typed == options.rounds ? 0 : 1;
}
