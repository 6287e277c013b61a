#include "toolkit/x11/x11_error_trap.h"

namespace tk::qt {

namespace {

// X error handlers are process-wide: the traps in force, innermost first.
X11ErrorTrap* innermostTrap = nullptr;

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display), outer_(innermostTrap) {
    XSync(display_, False);  // errors of earlier requests are not ours to catch
    previous_ = XSetErrorHandler(&X11ErrorTrap::OnError);
    innermostTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
    innermostTrap = outer_;
}

bool X11ErrorTrap::Failed() {
    XSync(display_, False);
    return failed_;
}

int X11ErrorTrap::OnError(Display* display, XErrorEvent* error) {
    X11ErrorTrap* outermost = nullptr;
    for (X11ErrorTrap* trap = innermostTrap; trap; trap = trap->outer_) {
        if (trap->display_ == display) {
            trap->failed_ = true;
            return 0;
        }
        outermost = trap;
    }
    // Another connection's error: the handler that was there before any trap decides.
    XErrorHandler before = outermost ? outermost->previous_ : nullptr;
    return before ? before(display, error) : 0;
}

}  // namespace tk::qt
