#include "toolkit/x11/x11_own_focus.h"

#include <QChar>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>
#include <QWindow>

namespace {
// Named before Xlib comes in: its KeyPress macro hides Qt's name from there on.
constexpr QEvent::Type kQtKeyPress = QEvent::KeyPress;
}  // namespace

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace tk::qt {

namespace {

QWindow* OwnWindow(::Window xWindow) {
    if (xWindow == None || xWindow == PointerRoot) return nullptr;
    for (QWindow* window : QGuiApplication::allWindows()) {
        // winId() would create a native window for one that has none yet.
        if (window->handle() && window->winId() == xWindow) return window;
    }
    return nullptr;
}

Qt::KeyboardModifiers ModifiersOf(unsigned state) {
    Qt::KeyboardModifiers modifiers;
    if (state & ShiftMask) modifiers |= Qt::ShiftModifier;
    if (state & ControlMask) modifiers |= Qt::ControlModifier;
    if (state & Mod1Mask) modifiers |= Qt::AltModifier;
    if (state & Mod4Mask) modifiers |= Qt::MetaModifier;
    return modifiers;
}

}  // namespace

QWindow* OwnWindowWithInputFocus(Display* display) {
    ::Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (focus == PointerRoot) {
        // Keys then go to the window under the pointer.
        ::Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned buttons = 0;
        if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x,
                           &y, &buttons)) {
            return nullptr;
        }
        focus = child;
    }
    return OwnWindow(focus);
}

void PassKeyPressTo(QWindow* window, XEvent& press) {
    char typed[16] = {};
    KeySym keysym = NoSymbol;
    int length = XLookupString(&press.xkey, typed, sizeof typed, &keysym, nullptr);
    QString text = QString::fromLatin1(typed, length > 0 ? length : 0);
    Qt::KeyboardModifiers modifiers = ModifiersOf(press.xkey.state);
    // Qt numbers the Latin-1 keys by their upper-case character; the keypad's digits are
    // the digits with the keypad modifier.
    int key = Qt::Key_unknown;
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        key = Qt::Key_0 + static_cast<int>(keysym - XK_KP_0);
        modifiers |= Qt::KeypadModifier;
    } else if (keysym >= XK_space && keysym <= XK_ydiaeresis) {
        key = QChar(static_cast<char16_t>(keysym)).toUpper().unicode();
    }
    // To the control with the window's focus, which passes a key it leaves to its parents, as
    // Qt does with a typed key.
    QObject* target = window->focusObject();
    QKeyEvent event(kQtKeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target ? target : window, &event);
}

}  // namespace tk::qt
