#pragma once
// The primitive operations every backend provides for one window. None of them raises an
// event: the event rules (which changes report what) live once, in tk::Window.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tk {

// What a user did to a control; the backend reports these and nothing else.
enum class UserEvent {
    TextChanged,   // edit boxes: the user changed the text; arg says how (kChanged...)
    Clicked,       // check boxes (after the tick flipped), flat buttons, list view clicks
    ItemSelected,  // list box and drop-down list: the user chose an item
    RowFocused,    // list view: a row became the focused row (click or cursor keys); arg = row,
                   // already selected when the event arrives
    Spin,          // spinner edit boxes: arg = +1 for up, -1 for down
    MousePressed,  // link labels, picture boxes, the window surface (control -1)
    FocusLost,     // edit boxes: the keyboard focus went elsewhere (another control, window)
};

// The background of an edit box whose text has something wrong with it, 0xRRGGBB: a light
// red that black text stays readable on.
constexpr unsigned kWarningTint = 0xFFD6D6;

// The code EventSink::OnCharInput gets for a typed character that GBK cannot hold.
constexpr int kCharNotGbk = -1;

// The argument of UserEvent::TextChanged. Only a change that is exactly one typed character,
// passed by the character handler, is typing: a printable character or Backspace. Anything
// else (paste by any means, a drop, an input method's commit, cut, undo, Delete) is not.
constexpr int kChangedOtherwise = 0;
constexpr int kChangedByTyping = 1;

// Receives user actions from a backend. Control indices are those of the window's layout;
// -1 stands for the window itself.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void OnUserEvent(int control, UserEvent event, int arg) = 0;
    // A character typed into an edit box, before the box acts on it, control characters
    // included. The code is the byte for ASCII, lead*256+trail for a GBK double-byte
    // character and kCharNotGbk for one GBK cannot hold. Return false to drop it; the handler
    // may replace `code`.
    virtual bool OnCharInput(int control, int& code) = 0;
    // A native message for the window (Windows numbering: WM_HOTKEY, WM_DESTROY while the
    // window still exists, registered messages, messages sent to it). It runs through the
    // window's procedure chain, whose innermost procedure is NativeWindow::DefaultMessage;
    // the chain's result is the message's result.
    virtual std::intptr_t OnNativeMessage(unsigned message, std::uintptr_t wParam,
                                          std::intptr_t lParam) = 0;
    // Whether Esc in this edit box is a character for its handler (code 27). Everywhere
    // else Esc closes a window whose layout says so, as its close button does.
    virtual bool WantsEscape(int control) = 0;
    // The window is being destroyed (by the user or by code); no call on it follows.
    virtual void OnDestroyed() = 0;
};

// Window show state as the toolkit reports it.
enum class ShowState { Normal = 0, Minimized = 2, Maximized = 3 };

class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    // Edit boxes, labels, link labels, check boxes (caption), window caption for -1.
    virtual std::string GetText(int control) = 0;
    virtual void SetText(int control, const std::string& text) = 0;
    // Edit boxes: puts the caret before the character at this byte offset of GetText's text.
    virtual void SetCaret(int control, std::size_t offset) = 0;
    // Edit boxes: how many characters of the text GBK cannot hold (each one '?' in GetText).
    virtual int CountNotGbk(int control) = 0;
    // Edit boxes: tints the box and gives it `tip` as its tooltip; an empty tip takes both away.
    virtual void SetWarning(int control, const std::string& tip) = 0;

    virtual bool GetChecked(int control) = 0;
    virtual void SetChecked(int control, bool checked) = 0;

    // List box, drop-down list and list view; -1 for none. The index given is valid or -1.
    virtual int GetSelection(int control) = 0;
    virtual void SetSelection(int control, int index) = 0;

    virtual bool GetEnabled(int control) = 0;
    virtual void SetEnabled(int control, bool enabled) = 0;

    // Items of list boxes and drop-down lists.
    virtual int AddItem(int control, const std::string& text) = 0;  // returns its index
    virtual int ItemCount(int control) = 0;
    virtual std::string ItemText(int control, int index) = 0;  // index is valid
    virtual void SetItemText(int control, int index, const std::string& text) = 0;
    virtual void DeleteItem(int control, int index) = 0;
    virtual void ClearItems(int control) = 0;

    // List view cells; row and column are valid.
    virtual int RowCount(int control) = 0;
    virtual std::string CellText(int control, int row, int column) = 0;
    virtual void SetCellText(int control, int row, int column, const std::string& text) = 0;

    // The window itself.
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsTopmost() = 0;
    virtual void SetTopmost(bool topmost) = 0;
    virtual ShowState GetShowState() = 0;
    virtual void SetShowState(ShowState state) = 0;
    virtual void Activate() = 0;  // bring to the front and give it the focus
    virtual std::uintptr_t NativeHandle() = 0;
    // Sends a native window message (Windows numbering) and returns its result. Backends
    // other than Win32 understand the few messages the program sends and return 0 for others.
    // The message goes through EventSink::OnNativeMessage, as every native message does.
    virtual std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                                      std::intptr_t lParam) = 0;
    // The toolkit's own handling of a native message, at the end of the procedure chain: what
    // the window does when no procedure in front of it handled the message.
    virtual std::intptr_t DefaultMessage(unsigned message, std::uintptr_t wParam,
                                         std::intptr_t lParam) = 0;
    // Destroys the window once control is back in the message loop; OnDestroyed follows.
    virtual void DestroyLater() = 0;
};

}  // namespace tk
