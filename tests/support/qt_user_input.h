#pragma once
// Acts on the Qt backend's windows as a user would: key presses and mouse clicks enter
// through Qt's window-system input path, so Qt routes them as it routes a real keyboard and
// mouse. For tests; the program never calls it. Plain C++, so that its callers need no Qt.

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/user_seen.h"

namespace tk::qt::user {

enum class Key { Up, Down, Home, End, Escape, Enter, Tab, Delete };

// Ways text reaches an edit box without a typed character.
enum class Insertion { ShiftInsert, MenuPaste, MiddleClick, InputMethod, Drop };

// `window` is a window's NativeHandle(). Each function returns an empty text when it could
// act, else what went wrong. Events are delivered, not yet all handled, when they return.

// Focuses the edit box (caret at the end unless it had the focus) and types one character:
// the key press a user makes for an ASCII code (control codes included); a GBK double-byte
// code comes as X delivers a key whose keysym is that character (a key press carrying it).
std::string TypeChar(std::uintptr_t window, int control, int code);
// Gives the control the keyboard focus as a click into it would, its window made the active
// one first (-1: the window itself, no control focused); an edit box that did not have the
// focus gets the caret at the end.
std::string FocusControl(std::uintptr_t window, int control);
// Focuses the edit box as TypeChar does and puts the text (GBK) in that way: Shift+Insert and
// the Paste item of the menu a right click opens paste the clipboard, the middle button the
// selection (the text is put there first); an input method commits it; a drop lets it fall
// behind the box's text. `offered` is false when the box has no such way in here.
std::string InsertText(std::uintptr_t window, int control, Insertion way, const std::string& gbk,
                       bool& offered);
// The same with the text in UTF-8, which may hold characters GBK cannot.
std::string InsertUtf8(std::uintptr_t window, int control, Insertion way, const std::string& utf8,
                       bool& offered);
// Types one character given in UTF-8 on a key whose keysym it is, as TypeChar does.
std::string TypeUtf8Char(std::uintptr_t window, int control, const std::string& utf8);
// GBK text as UTF-8, the way text reaches the program from outside.
std::string Utf8Of(const std::string& gbk);
// What the edit box shows of a warning: whether its background has the warning tint (read
// from the box as drawn) and its tooltip.
std::string EditWarning(std::uintptr_t window, int control, bool& tinted, std::string& tip);
// Focuses the control (-1: the window itself) and presses the key.
std::string PressKey(std::uintptr_t window, int control, Key key);
// A left click on the control (-1: on the window where no control is).
std::string Click(std::uintptr_t window, int control);
std::string ClickRow(std::uintptr_t window, int control, int row);
// A click in a list box or list view where no item is: below the last item, or right of the
// last column when the rows fill the list view (scrolled to its end first, as a user would).
std::string ClickEmptyPart(std::uintptr_t window, int control);
// Clicks the item of a list box; drops a drop-down list down (F4), walks to the item with
// the cursor keys and takes it with Enter.
std::string ChooseItem(std::uintptr_t window, int control, int index);
std::string PressSpin(std::uintptr_t window, int control, int direction);
// Puts GBK text on the clipboard.
void SetClipboardText(const std::string& gbk);
void SetClipboardUtf8(const std::string& utf8);
// The control with the keyboard focus, -1 for none of the window's.
int FocusedControl(std::uintptr_t window);

// What the window asks of the window manager and the taskbar.
WindowFrameSeen Frame(std::uintptr_t window);

// The next message box is answered after it has been open `delayMs`: the button with this
// Win32 id is clicked, or Esc pressed for 0. `seen` learns what it showed when it opened.
void AnswerNextMessageBox(int buttonId, int delayMs,
                          std::function<void(const ShownMessageBox&)> seen);

}  // namespace tk::qt::user
