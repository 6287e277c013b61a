#include "toolkit/x11/x11_handles.h"

#include <X11/Xlib.h>

namespace tk::qt {

void XDisplayCloser::operator()(_XDisplay* display) const {
    XCloseDisplay(display);
}

void XFreer::operator()(void* data) const {
    XFree(data);
}

}  // namespace tk::qt
