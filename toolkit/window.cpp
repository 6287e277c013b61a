#include "toolkit/window.h"

#include <stdexcept>
#include <utility>

#include "toolkit/dead_window.h"
#include "toolkit/text_insertion.h"

namespace tk {

// ---- Control handles ----

NativeWindow& Control::Native() const {
    return window_->Native();
}
bool Control::Disabled() const {
    return !Native().GetEnabled(index_);
}
void Control::SetDisabled(bool disabled) {
    Native().SetEnabled(index_, !disabled);
}

std::string EditBox::Text() const {
    return window_->EditTextOf(index_);
}

void EditBox::SetText(const std::string& text) {
    window_->SetEditText(index_, text);
    // Code that sets the text is told of it once, even when the text did not change.
    if (window_->Exists()) window_->Raise(window_->handlers_[index_].textChanged);
}

void EditBox::OnTextChanged(Handler handler) {
    window_->handlers_[index_].textChanged = std::move(handler);
}
void EditBox::OnCharInput(CharHandler handler) {
    window_->handlers_[index_].charInput = std::move(handler);
}
void EditBox::OnTextInserted(InsertHandler handler) {
    window_->handlers_[index_].textInserted = std::move(handler);
}
void EditBox::OnSpin(IntHandler handler) {
    window_->handlers_[index_].spin = std::move(handler);
}
void EditBox::OnNotGbkRefused(Handler handler) {
    window_->handlers_[index_].notGbkRefused = std::move(handler);
}
void EditBox::OnFocusLost(Handler handler) {
    window_->handlers_[index_].focusLost = std::move(handler);
}
void EditBox::SetWarning(const std::string& tip) {
    Native().SetWarning(index_, tip);
}

bool CheckBox::Checked() const {
    return Native().GetChecked(index_);
}
void CheckBox::SetChecked(bool checked) {
    Native().SetChecked(index_, checked);
}
void CheckBox::OnClicked(Handler handler) {
    window_->handlers_[index_].clicked = std::move(handler);
}

int ListBox::Selected() const {
    return Native().GetSelection(index_);
}

void ListBox::Select(int index) {
    int count = Native().ItemCount(index_);
    if (index < 0 || count == 0) {
        Native().SetSelection(index_, -1);
    } else {
        Native().SetSelection(index_, index < count ? index : count - 1);
    }
}

int ListBox::AddItem(const std::string& text) {
    return Native().AddItem(index_, text);
}
int ListBox::Count() const {
    return Native().ItemCount(index_);
}

std::string ListBox::ItemText(int index) const {
    if (index < 0 || index >= Count()) return {};
    return Native().ItemText(index_, index);
}

void ListBox::SetItemText(int index, const std::string& text) {
    if (index >= 0 && index < Count()) Native().SetItemText(index_, index, text);
}

void ListBox::DeleteItem(int index) {
    if (index >= 0 && index < Count()) Native().DeleteItem(index_, index);
}

void ListBox::Clear() {
    Native().ClearItems(index_);
}
void ListBox::OnSelected(Handler handler) {
    window_->handlers_[index_].selected = std::move(handler);
}

int ListView::Selected() const {
    return Native().GetSelection(index_);
}

void ListView::Select(int row) {
    int rows = Rows();
    if (row < 0 || rows == 0) {
        Native().SetSelection(index_, -1);
    } else {
        Native().SetSelection(index_, row < rows ? row : rows - 1);
    }
}

int ListView::Rows() const {
    return Native().RowCount(index_);
}

std::string ListView::Cell(int row, int column) const {
    int columns = static_cast<int>(window_->Layout().controls[index_].columns.size());
    if (row < 0 || row >= Rows() || column < 0 || column >= columns) return {};
    return window_->CellTextOf(index_, row, column);
}

void ListView::SetCell(int row, int column, const std::string& text) {
    int columns = static_cast<int>(window_->Layout().controls[index_].columns.size());
    if (row < 0 || row >= Rows() || column < 0 || column >= columns) return;
    window_->SetCellText(index_, row, column, text);
}

void ListView::OnRowFocused(IntHandler handler) {
    window_->handlers_[index_].rowFocused = std::move(handler);
}
void ListView::OnClicked(Handler handler) {
    window_->handlers_[index_].clicked = std::move(handler);
}

std::string Label::Text() const {
    return Native().GetText(index_);
}
void Label::SetText(const std::string& text) {
    Native().SetText(index_, text);
}
void Label::OnClicked(Handler handler) {
    window_->handlers_[index_].clicked = std::move(handler);
}
void Label::OnMousePressed(Handler handler) {
    window_->handlers_[index_].mousePressed = std::move(handler);
}

// ---- Window ----

Window::Window(Backend& backend, const WindowLayout& layout)
    : layout_(layout), handlers_(layout.controls.size()), edits_(layout.controls.size()) {
    proc_ = [self = self_](std::uintptr_t, unsigned message, std::uintptr_t wParam,
                           std::intptr_t lParam) -> std::intptr_t {
        Window* window = *self;
        return window ? window->Native().DefaultMessage(message, wParam, lParam) : 0;
    };
    native_ = backend.CreateNativeWindow(layout_, *this);
    alive_ = native_ != nullptr;
    for (size_t i = 0; i < edits_.size(); ++i) {
        ControlKind kind = layout_.controls[i].kind;
        if (kind == ControlKind::EditBox || kind == ControlKind::SpinEditBox) {
            Remember(static_cast<int>(i));
        }
    }
}

Window::~Window() {
    *self_ = nullptr;
}

NativeWindow& Window::Native() const {
    static DeadWindow dead;
    return alive_ ? *native_ : dead;
}

int Window::Require(const std::string& name, std::initializer_list<ControlKind> kinds) const {
    int index = layout_.IndexOf(name);
    if (index >= 0) {
        for (ControlKind kind : kinds) {
            if (layout_.controls[index].kind == kind) return index;
        }
    }
    // A misspelt control name is a programming error; fail loudly at start-up.
    throw std::logic_error("no control of that kind in " + layout_.name + ": " + name);
}

EditBox Window::Edit(const std::string& name) {
    return {this, Require(name, {ControlKind::EditBox, ControlKind::SpinEditBox})};
}
CheckBox Window::Check(const std::string& name) {
    return {this, Require(name, {ControlKind::CheckBox})};
}
ListBox Window::List(const std::string& name) {
    return {this, Require(name, {ControlKind::ListBox, ControlKind::DropDownList})};
}
ListView Window::View(const std::string& name) {
    return {this, Require(name, {ControlKind::ListView})};
}
Label Window::Static(const std::string& name) {
    return {this, Require(name, {ControlKind::Label, ControlKind::LinkLabel,
                                 ControlKind::FlatPictureButton, ControlKind::PictureBox})};
}

bool Window::Visible() const {
    return Native().IsVisible();
}
void Window::SetVisible(bool visible) {
    Native().SetVisible(visible);
}
bool Window::AlwaysOnTop() const {
    return Native().IsTopmost();
}
void Window::SetAlwaysOnTop(bool topmost) {
    Native().SetTopmost(topmost);
}
int Window::State() const {
    return static_cast<int>(Native().GetShowState());
}

void Window::SetState(int state) {
    ShowState show = ShowState::Normal;
    if (state == 2) show = ShowState::Minimized;
    if (state == 3) show = ShowState::Maximized;
    Native().SetShowState(show);
}

void Window::Activate() {
    Native().Activate();
}
std::uintptr_t Window::NativeHandle() const {
    return Native().NativeHandle();
}

std::intptr_t Window::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return Native().SendMessage(message, wParam, lParam);
}

void Window::Destroy() {
    Native().DestroyLater();
}

WindowProc Window::SetWindowProc(WindowProc proc) {
    return std::exchange(proc_, std::move(proc));
}

std::intptr_t Window::CallWindowProc(const WindowProc& proc, std::uintptr_t window,
                                     unsigned message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
    // A procedure that unhooks itself or releases its owner must not be destroyed mid-call.
    WindowProc copy = proc;
    return copy ? copy(window, message, wParam, lParam) : 0;
}

void Window::OnMousePressed(Handler handler) {
    windowHandlers_.mousePressed = std::move(handler);
}
void Window::OnDestroyed(Handler handler) {
    destroyed_ = std::move(handler);
}

void Window::Raise(const Handler& handler) const {
    // A copy, so a handler may replace itself while it runs.
    if (Handler copy = handler) copy();
}

// ---- Texts: the exact bytes set by code, and changes the user made some other way ----

std::string Window::EditTextOf(int control) const {
    return edits_[control].exact.Resolve(Native().GetText(control));
}

void Window::SetEditText(int control, const std::string& text) {
    NativeWindow& native = Native();
    native.SetText(control, text);
    Remember(control);
    EditText& edit = edits_[control];
    edit.exact.Remember(text, edit.known);
    ++edit.sets;
}

std::string Window::CellTextOf(int control, int row, int column) const {
    std::string native = Native().CellText(control, row, column);
    auto found = cells_.find({control, row, column});
    return found == cells_.end() ? native : found->second.Resolve(native);
}

void Window::SetCellText(int control, int row, int column, const std::string& text) {
    NativeWindow& native = Native();
    native.SetCellText(control, row, column, text);
    std::string readBack = native.CellText(control, row, column);
    if (readBack == text) {
        cells_.erase({control, row, column});
    } else {
        cells_[{control, row, column}].Remember(text, std::move(readBack));
    }
}

void Window::OnEditChanged(int control, int how) {
    if (control < 0) return;
    EditText& edit = edits_[control];
    // Changes made while the insert handler decides on one are settled by its answer.
    if (edit.checking) return;
    // No typing, and the text as it was: a composition given up, a paste over the same text.
    if (how != kChangedByTyping && Native().GetText(control) == edit.known &&
        Native().CountNotGbk(control) == edit.notGbk) {
        return;
    }
    if (!CheckGbk(control)) return;
    if (how != kChangedByTyping && handlers_[control].textInserted && !CheckInsertion(control)) {
        return;
    }
    Remember(control);
    Raise(handlers_[control].textChanged);
}

void Window::Remember(int control) {
    edits_[control].known = Native().GetText(control);
    edits_[control].notGbk = Native().CountNotGbk(control);
}

bool Window::CheckGbk(int control) {
    EditText& edit = edits_[control];
    if (!handlers_[control].notGbkRefused || Native().CountNotGbk(control) <= edit.notGbk) {
        return true;
    }
    TakeBack(control, FindInsertion(edit.known, Native().GetText(control)).position);
    Raise(handlers_[control].notGbkRefused);
    return false;
}

void Window::TakeBack(int control, std::size_t caret) {
    EditText& edit = edits_[control];
    Native().SetText(control, edit.exact.Resolve(edit.known));
    Native().SetCaret(control, caret);
}

bool Window::CheckInsertion(int control) {
    EditText& edit = edits_[control];
    TextInsertion change = FindInsertion(edit.known, Native().GetText(control));
    if (change.inserted.empty()) return true;  // a deletion puts nothing in
    unsigned setsBefore = edit.sets;
    std::shared_ptr<Window*> self = self_;
    edit.checking = true;
    // A copy, so a handler may replace itself while it runs.
    InsertHandler handler = handlers_[control].textInserted;
    bool accepted = handler(change.inserted);
    if (!*self) return false;  // the window object went while the handler ran
    edit.checking = false;
    if (!alive_) return false;  // nothing is left to store
    if (accepted) return true;
    // Code that set a new text meanwhile has the last word; else the box gets back the text
    // it had, with the bytes code gave it, and the caret where the insertion was.
    if (edit.sets == setsBefore) TakeBack(control, change.position);
    return false;
}

void Window::OnUserEvent(int control, UserEvent event, int arg) {
    if (control >= static_cast<int>(handlers_.size())) return;
    const Handlers& h = control < 0 ? windowHandlers_ : handlers_[control];
    switch (event) {
        case UserEvent::TextChanged:
            OnEditChanged(control, arg);
            break;
        case UserEvent::Clicked:
            Raise(h.clicked);
            break;
        case UserEvent::ItemSelected:
            Raise(h.selected);
            break;
        case UserEvent::MousePressed:
            Raise(h.mousePressed);
            break;
        case UserEvent::FocusLost:
            Raise(h.focusLost);
            break;
        case UserEvent::RowFocused:
            if (IntHandler copy = h.rowFocused) copy(arg);
            break;
        case UserEvent::Spin:
            if (IntHandler copy = h.spin) copy(arg);
            break;
    }
}

bool Window::OnCharInput(int control, int& code) {
    if (control < 0 || control >= static_cast<int>(handlers_.size())) return true;
    if (code == kCharNotGbk) {
        if (handlers_[control].notGbkRefused) {
            Raise(handlers_[control].notGbkRefused);
            return false;
        }
        code = '?';  // what a box of the system's code page shows for it
    }
    const ControlLayout& design = layout_.controls[control];
    if (design.filter == InputFilter::DigitsAndMinus && code >= 32 &&
        !((code >= '0' && code <= '9') || code == '-')) {
        return false;  // control characters (Backspace, Ctrl+V, ...) still pass
    }
    if (CharHandler copy = handlers_[control].charInput) return copy(code);
    return true;
}

bool Window::WantsEscape(int control) {
    // Only a box whose handler looks at typed characters has a use for Esc.
    if (control < 0 || control >= static_cast<int>(handlers_.size())) return false;
    ControlKind kind = layout_.controls[control].kind;
    bool edit = kind == ControlKind::EditBox || kind == ControlKind::SpinEditBox;
    return edit && handlers_[control].charInput != nullptr;
}

std::intptr_t Window::OnNativeMessage(unsigned message, std::uintptr_t wParam,
                                      std::intptr_t lParam) {
    if (!alive_) return 0;
    return CallWindowProc(proc_, NativeHandle(), message, wParam, lParam);
}

void Window::OnDestroyed() {
    alive_ = false;
    Raise(destroyed_);
}

}  // namespace tk
