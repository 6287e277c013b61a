#pragma once
// A window of the program as the logic sees it: typed controls, named handlers, and the
// event rules that hold on every backend (code that sets an edit box's text raises its
// text-changed event once; code that sets a tick, a selection or a cell raises nothing).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/exact_text.h"
#include "toolkit/layout.h"
#include "toolkit/native_window.h"

namespace tk {

using Handler = std::function<void()>;
using IntHandler = std::function<void(int)>;
// Answers a typed character: return false to drop it; may replace the code.
using CharHandler = std::function<bool(int& code)>;
// Answers text that reached an edit box without being typed (paste, drop, an input method's
// commit): return false to refuse it.
using InsertHandler = std::function<bool(const std::string& inserted)>;
// A window procedure in the Windows sense: it handles a native message or passes it on to
// the procedure it replaced, and returns the message's result.
using WindowProc = std::function<std::intptr_t(std::uintptr_t window, unsigned message,
                                               std::uintptr_t wParam, std::intptr_t lParam)>;

class Window;

// Base of the typed control handles: a window and the control's index in its layout.
class Control {
public:
    Control() = default;
    Control(Window* window, int index) : window_(window), index_(index) {}
    bool Disabled() const;
    void SetDisabled(bool disabled);
    int Index() const { return index_; }

protected:
    NativeWindow& Native() const;
    Window* window_ = nullptr;
    int index_ = -1;
};

class EditBox : public Control {
public:
    using Control::Control;
    // The bytes code set, as long as nobody has changed the text since; else the box's text.
    std::string Text() const;
    void SetText(const std::string& text);  // raises the text-changed event once
    void OnTextChanged(Handler handler);
    // With a handler, Esc in this box is a character (27) and no longer closes the window.
    void OnCharInput(CharHandler handler);
    // Any change of the text that was not one typed character passing the character handler
    // offers the text it put in (GBK, non-empty) to this handler first. Refused, the box gets
    // its previous text back and no text-changed event follows.
    void OnTextInserted(InsertHandler handler);
    void OnSpin(IntHandler handler);  // spinner edit boxes: +1 up, -1 down
    // With a handler, no character GBK cannot hold gets into this box, typed or put in any
    // other way: the box keeps its text and the handler is told once for each refused change.
    // Without one, a typed character GBK cannot hold goes in as '?'.
    void OnNotGbkRefused(Handler handler);
    // The keyboard focus left the box: for another control, another window or none.
    void OnFocusLost(Handler handler);
    // Tints the box and shows `tip` as its tooltip, to say what is wrong with its text; an
    // empty tip takes both away. Raises no event.
    void SetWarning(const std::string& tip);
};

class CheckBox : public Control {
public:
    using Control::Control;
    bool Checked() const;
    void SetChecked(bool checked);
    void OnClicked(Handler handler);
};

// List boxes and drop-down lists.
class ListBox : public Control {
public:
    using Control::Control;
    int Selected() const;    // -1 for none
    void Select(int index);  // past the last item selects the last; -1 selects nothing
    int AddItem(const std::string& text);
    int Count() const;
    std::string ItemText(int index) const;  // empty when out of range
    void SetItemText(int index, const std::string& text);
    void DeleteItem(int index);
    void Clear();
    void OnSelected(Handler handler);
};
using DropDownList = ListBox;

class ListView : public Control {
public:
    using Control::Control;
    int Selected() const;
    void Select(int row);
    int Rows() const;
    // Empty for a row that does not exist; the bytes code set, as long as the cell shows them.
    std::string Cell(int row, int column) const;
    void SetCell(int row, int column, const std::string& text);
    void OnRowFocused(IntHandler handler);
    void OnClicked(Handler handler);
};

// Labels, link labels, flat buttons and picture boxes.
class Label : public Control {
public:
    using Control::Control;
    std::string Text() const;
    void SetText(const std::string& text);
    void OnClicked(Handler handler);       // flat picture buttons
    void OnMousePressed(Handler handler);  // link labels and picture boxes
};

class Window : private EventSink {
public:
    Window(Backend& backend, const WindowLayout& layout);
    ~Window() override;

    const WindowLayout& Layout() const { return layout_; }
    bool Exists() const { return alive_; }

    EditBox Edit(const std::string& name);
    CheckBox Check(const std::string& name);
    ListBox List(const std::string& name);
    ListView View(const std::string& name);
    Label Static(const std::string& name);

    bool Visible() const;
    void SetVisible(bool visible);
    bool AlwaysOnTop() const;
    void SetAlwaysOnTop(bool topmost);
    int State() const;         // 2 minimised, 3 maximised, else 0
    void SetState(int state);  // 0 restores
    void Activate();
    std::uintptr_t NativeHandle() const;
    // Goes through the procedure chain, as every native message for the window does.
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // Takes effect once the running handler has returned.
    void Destroy();

    // Native messages (WM_HOTKEY, WM_DESTROY, registered messages, sent messages) reach the
    // window's procedure, which passes what it does not handle on to the one it replaced;
    // the innermost is the toolkit's own, returned by the first call. Returns the procedure
    // replaced, so SetWindowProc(saved) restores the chain.
    WindowProc SetWindowProc(WindowProc proc);
    // Calls the procedure with the message (0 for an empty one). The procedure is copied
    // first, so it may be replaced or released while it runs.
    static std::intptr_t CallWindowProc(const WindowProc& proc, std::uintptr_t window,
                                        unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam);

    void OnMousePressed(Handler handler);  // the window's own surface
    void OnDestroyed(Handler handler);

private:
    friend class Control;
    friend class EditBox;
    friend class CheckBox;
    friend class ListBox;
    friend class ListView;
    friend class Label;

    struct Handlers {
        Handler textChanged, clicked, selected, mousePressed, focusLost, notGbkRefused;
        IntHandler rowFocused, spin;
        CharHandler charInput;
        InsertHandler textInserted;
    };

    // What the toolkit knows of an edit box's text between events.
    struct EditText {
        std::string known;      // the native text after the last change that was let through
        int notGbk = 0;         // how many characters of `known` GBK cannot hold
        ExactText exact;        // the bytes code set last
        unsigned sets = 0;      // counts the texts set by code
        bool checking = false;  // its insert handler is deciding on a change
    };
    using CellKey = std::tuple<int, int, int>;  // control, row, column

    int Require(const std::string& name, std::initializer_list<ControlKind> kinds) const;
    NativeWindow& Native() const;
    void Raise(const Handler& handler) const;
    std::string EditTextOf(int control) const;
    void SetEditText(int control, const std::string& text);
    std::string CellTextOf(int control, int row, int column) const;
    void SetCellText(int control, int row, int column, const std::string& text);
    void OnEditChanged(int control, int how);
    // False when the change was refused and the previous text put back.
    bool CheckInsertion(int control);
    // False when the change put in characters GBK cannot hold and was taken back.
    bool CheckGbk(int control);
    // Puts back the text the box had before the change, the caret where the change was.
    void TakeBack(int control, std::size_t caret);
    void Remember(int control);

    void OnUserEvent(int control, UserEvent event, int arg) override;
    bool OnCharInput(int control, int& code) override;
    std::intptr_t OnNativeMessage(unsigned message, std::uintptr_t wParam,
                                  std::intptr_t lParam) override;
    bool WantsEscape(int control) override;
    void OnDestroyed() override;

    const WindowLayout& layout_;
    std::vector<Handlers> handlers_;
    std::vector<EditText> edits_;
    std::map<CellKey, ExactText> cells_;
    Handlers windowHandlers_;
    Handler destroyed_;
    std::unique_ptr<NativeWindow> native_;
    bool alive_ = false;
    // The toolkit's procedure may be kept by the logic beyond this object's life: it
    // reaches the window through this pointer, cleared by the destructor.
    std::shared_ptr<Window*> self_ = std::make_shared<Window*>(this);
    WindowProc proc_;
};

}  // namespace tk
