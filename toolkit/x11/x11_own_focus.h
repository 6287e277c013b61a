#pragma once
// The program's own windows and the X input focus: whether the focus is in one of them, and
// handing a key press to that window as the window system hands Qt a key.

class QWindow;
struct _XDisplay;
union _XEvent;

namespace tk::qt {

// The program's window that has the X input focus, as the server reports it now (not Qt's
// idea of the active window, which lags behind and flickers with the focus change a key grab
// causes). With a pointer-root focus, the top-level window under the pointer. Null when the
// focus is in another client's window or nowhere.
QWindow* OwnWindowWithInputFocus(_XDisplay* display);

// Delivers an X key press to the window's focused control as a Qt key event, with the key and
// the text it types in the event's state, as for a key typed there (Qt tries shortcuts first
// with a key event sent to a widget).
void PassKeyPressTo(QWindow* window, _XEvent& press);

}  // namespace tk::qt
