// Another program that holds digit keys: an X client grabs the digits named on its command
// line on the root window, under every modifier, as a tool bound to them would. Prints
// "held" once the server has granted them, then keeps them until its input closes or it is
// ended.
//   digit_holder_x11 3 7

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool gRefused = false;

int OnError(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) gRefused = true;
    return 0;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    XSetErrorHandler(OnError);
    for (int i = 1; i < argc; ++i) {
        if (std::strlen(argv[i]) != 1 || argv[i][0] < '0' || argv[i][0] > '9') {
            std::fprintf(stderr, "not a digit: %s\n", argv[i]);
            return 2;
        }
        KeyCode keycode = XKeysymToKeycode(display.get(), XK_0 + (argv[i][0] - '0'));
        XGrabKey(display.get(), keycode, AnyModifier, DefaultRootWindow(display.get()), False,
                 GrabModeAsync, GrabModeAsync);
    }
    XSync(display.get(), False);
    if (gRefused) {
        std::fprintf(stderr, "another client holds one of the digits already\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    // The grabs last as long as the connection: wait for the input to close.
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    }
    return 0;
}
