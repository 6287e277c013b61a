#pragma once
// A connection of the program's own to the X display Qt uses: the hotkeys, the activation of
// windows and the tray host watch each keep one, apart from Qt's, whose events Qt reads on a
// thread of its own.

struct _XDisplay;  // Xlib's Display, whose header clashes with Qt's names

namespace tk::qt {

// The new connection, owned by the caller (XCloseDisplay); null when Qt runs on no X display
// or the display refuses the connection.
_XDisplay* OpenConnectionToQtDisplay();

}  // namespace tk::qt
