#pragma once
// Acts on a backend's real windows as a user would, so that one contract suite can check
// every backend. Each action ends by handling pending events: when it returns, the events
// the action causes have reached the window's handlers.

#include <functional>
#include <memory>
#include <string>

#include "toolkit/backend.h"
#include "toolkit/user_seen.h"
#include "toolkit/window.h"

enum class UserKey { Up, Down, Home, End, Escape, Enter, Tab, Delete };

// The ways text reaches an edit box without a typed character.
enum class InsertWay {
    CtrlV,        // the character 22 typed (it reaches the character handler first)
    ShiftInsert,  // pastes the clipboard at the caret
    MenuPaste,    // a right click in the box, then the Paste item of the menu it opens
    MiddleClick,  // the middle mouse button pastes
    InputMethod,  // an input method commits the characters the user picked
    Drop,         // text dragged from another program and dropped on the box
};

// What a user sees of an edit box's warning.
struct EditWarningSeen {
    bool tinted = false;  // its background has the warning tint
    std::string tip;      // its tooltip (GBK), empty for none
};

using tk::ShownMessageBox;
using tk::WindowFrameSeen;

class UserDriver {
public:
    virtual ~UserDriver() = default;

    // Focuses the edit box, puts the caret at the end of its text (as a click there would)
    // and types one character: an ASCII code (control characters such as 8 for Backspace,
    // 27 for Esc or 22 for Ctrl+V included, sent as the key press a user makes for them) or
    // lead*256+trail for a GBK character. Esc is a character only for an edit box with a
    // character handler; anywhere else it closes the window.
    virtual void TypeChar(tk::Window& window, int control, int code) = 0;
    // Focuses the control (the window for -1; caret at the end of an edit box's text unless
    // it had the focus already) and presses a key that produces no character there.
    // Escape closes the window unless the control is an edit box with a character handler.
    virtual void PressKey(tk::Window& window, int control, UserKey key) = 0;
    // Check boxes, flat buttons, link labels, picture boxes; -1 presses the window surface.
    virtual void Click(tk::Window& window, int control) = 0;
    virtual void ClickRow(tk::Window& window, int control, int row) = 0;      // list views
    virtual void ChooseItem(tk::Window& window, int control, int index) = 0;  // lists
    // A left click in a list box or list view where no item is: below the last item, or
    // right of the last column when the rows fill the list view.
    virtual void ClickEmptyPart(tk::Window& window, int control) = 0;
    virtual void PressSpin(tk::Window& window, int control, int direction) = 0;
    // Puts text (GBK) on the clipboard, as copying it in another program would.
    virtual void SetClipboardText(const std::string& text) = 0;
    // Focuses the edit box as TypeChar does and puts `text` (GBK) in that way, at the caret
    // (dropped text behind the box's text). The pastes take it from the clipboard, where it is
    // put first. False when this backend's edit boxes offer no such way in.
    virtual bool InsertText(tk::Window& window, int control, InsertWay way,
                            const std::string& text) = 0;
    // TypeChar and InsertText with the text in UTF-8, which may hold characters GBK cannot:
    // one character typed on a key that has it, or text put in the way given.
    virtual void TypeUtf8Char(tk::Window& window, int control, const std::string& utf8) = 0;
    virtual bool InsertUtf8(tk::Window& window, int control, InsertWay way,
                            const std::string& utf8) = 0;
    virtual EditWarningSeen Warning(tk::Window& window, int control) = 0;
    // The control that has the keyboard focus, -1 for none of the window's controls.
    virtual int FocusedControl(tk::Window& window) = 0;
    virtual WindowFrameSeen Frame(tk::Window& window) = 0;

    // The next message box is answered with this Win32 button id (1 OK, 2 Cancel), or
    // closed with Esc when `buttonId` is 0, once it has been open for about 100 ms (so that
    // events arriving meanwhile can be seen to be handled). What it showed is recorded.
    // `whileOpen` runs once the box is shown, before the answer: the user may meanwhile act
    // on the program's windows.
    virtual void AnswerNextMessageBox(int buttonId, std::function<void()> whileOpen) = 0;
    void AnswerNextMessageBox(int buttonId) { AnswerNextMessageBox(buttonId, {}); }
    virtual ShownMessageBox LastMessageBox() = 0;
};

struct BackendUnderTest {
    std::unique_ptr<tk::Backend> backend;
    std::unique_ptr<UserDriver> user;
};

// Defined once for each backend's contract test program.
BackendUnderTest MakeBackendUnderTest();
