// Taps keys through XTEST in one burst: every press and release is queued and sent to the X
// server in a single write, so the server takes them one right after the other. The timing
// benchmark taps a probe key and a digit this way: the time from the probe's arrival to the
// first letter of the code, both seen by the same recorder window, is the digit's latency
// with nothing of a key-typing tool's own pace in it.
//
// Usage: key_burst KEYSYM...   (e.g. key_burst F12 3)

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "key_burst: no X display with XTEST\n");
        return 2;
    }
    std::vector<KeyCode> keys;
    for (int i = 1; i < argc; ++i) {
        KeySym keysym = XStringToKeysym(argv[i]);
        KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display.get(), keysym);
        if (keycode == 0) {
            std::fprintf(stderr, "key_burst: no key for %s\n", argv[i]);
            return 2;
        }
        keys.push_back(keycode);
    }
    for (KeyCode keycode : keys) {
        XTestFakeKeyEvent(display.get(), keycode, True, CurrentTime);
        XTestFakeKeyEvent(display.get(), keycode, False, CurrentTime);
    }
    XSync(display.get(), False);
    return 0;
}
