// The part of a window manager that minimises and restores windows, for tests on a display
// that runs none. A client asks to be minimised with the ICCCM message WM_CHANGE_STATE
// (IconicState) to the root window; without a window manager nobody answers and the window
// stays on the screen. This program answers as a window manager would: it unmaps the window
// and marks it iconic in WM_STATE. A line "restore <window id>" on its input maps the window
// again and marks it normal, as a click on its taskbar button would.
//
// Prints one flushed line per event: "ready" once it listens, "iconic <id>" and "normal <id>"
// (ids in decimal).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

void Print(const char* what, Window window) {
    std::printf("%s %lu\n", what, window);
    std::fflush(stdout);
}

void SetWmState(Display* display, Window window, long state) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    long data[2] = {state, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data), 2);
}

void Iconify(Display* display, Window window) {
    XUnmapWindow(display, window);
    SetWmState(display, window, IconicState);
    XFlush(display);
    Print("iconic", window);
}

void Restore(Display* display, Window window) {
    XMapRaised(display, window);
    SetWmState(display, window, NormalState);
    XFlush(display);
    Print("normal", window);
}

// Handles the input lines that have arrived; false at the end of the input.
bool ReadCommands(Display* display, std::string& pending) {
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string line = pending.substr(0, end);
        const std::string command = "restore ";
        if (line.compare(0, command.size(), command) == 0) {
            Restore(display, std::strtoul(line.c_str() + command.size(), nullptr, 0));
        }
    }
    return true;
}

}  // namespace

int main() {
    std::unique_ptr<Display, DisplayCloser> connection(XOpenDisplay(nullptr));
    if (!connection) {
        std::fprintf(stderr, "iconify_stand_in: cannot open the display\n");
        return 1;
    }
    Display* display = connection.get();
    const Atom changeState = XInternAtom(display, "WM_CHANGE_STATE", False);
    // The message goes to the root window for whoever redirects its children (the window
    // manager), and with the structure mask Qt adds or the substructure mask of the ICCCM.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    std::string pending;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == changeState &&
                event.xclient.data.l[0] == IconicState) {
                Iconify(display, event.xclient.window);
            }
        }
        if (poll(fds, 2, -1) < 0) return 1;
        if ((fds[1].revents & (POLLIN | POLLHUP)) && !ReadCommands(display, pending)) return 0;
    }
}
