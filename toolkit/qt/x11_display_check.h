#pragma once
// Qt's X11 platform aborts the process (a core dump) when it finds no X display. The program
// checks first, says why in one line and ends with status 1.

namespace tk::qt {

// Whether Qt will find the X display it is about to use. When it will not, one line on
// standard error says so and how to fix it. A platform chosen through QT_QPA_PLATFORM other
// than X11 (the tests' offscreen one) is Qt's own business: true.
bool XDisplayReachable();

}  // namespace tk::qt
