#include "toolkit/fake/fake_window.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "toolkit/encoding.h"
#include "toolkit/fake/fake_window_host.h"
#include "toolkit/hotkeys.h"
#include "toolkit/native_messages.h"

namespace tk {

namespace {

constexpr int kCtrlV = 22;
constexpr int kEsc = 27;

bool IsLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

std::string CodeToBytes(int code) {
    if (code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return std::string(1, static_cast<char>(code));
}

// Start of the character before `pos`, walking from the front so trail bytes are not taken
// for lead bytes.
size_t PreviousCharStart(const std::string& text, size_t pos) {
    size_t i = 0, last = 0;
    while (i < pos) {
        last = i;
        i += (IsLeadByte(text[i]) && i + 1 < text.size()) ? 2 : 1;
    }
    return last;
}

size_t CharLength(const std::string& text, size_t pos) {
    return (IsLeadByte(text[pos]) && pos + 1 < text.size()) ? 2 : 1;
}

// The character a virtual key types on a US layout with the lock keys off (Num Lock on for
// the keypad digits); 0 for keys that type none, and for keys held with Ctrl, Alt or Win.
int CharOfVirtualKey(unsigned virtualKey, unsigned modifiers) {
    if (modifiers & ~kHotkeyShift) return 0;
    bool shift = modifiers & kHotkeyShift;
    if (virtualKey >= '0' && virtualKey <= '9') return shift ? 0 : static_cast<int>(virtualKey);
    if (virtualKey >= 96 && virtualKey <= 105) return static_cast<int>('0' + virtualKey - 96);
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        return static_cast<int>(shift ? virtualKey : virtualKey - 'A' + 'a');
    }
    if (virtualKey == ' ') return ' ';
    return 0;
}

bool IsGbk(std::string_view bytes) {
    return GbkToUtf16(bytes).has_value();
}

// The text as a control holds it: real controls keep Unicode, so what is not valid GBK comes
// back changed. As the Win32 controls do it: a lead byte whose pair is no character stands
// alone, and each byte that starts no character becomes '?'.
std::string AsControlHoldsIt(const std::string& gbk) {
    if (IsGbk(gbk)) return gbk;
    std::string held;
    for (size_t i = 0; i < gbk.size();) {
        std::string_view pair = std::string_view(gbk).substr(i, 2);
        if (IsLeadByte(gbk[i]) && pair.size() == 2 && IsGbk(pair)) {
            held += pair;
            i += 2;
            continue;
        }
        held += IsGbk(std::string_view(gbk).substr(i, 1)) ? gbk[i] : '?';
        i += 1;
    }
    return held;
}

// The length of the UTF-8 sequence that starts with this byte; 1 for a stray byte.
size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// UTF-8 text as a box shows it through GetText: GBK, '?' for each character GBK cannot hold,
// with a flag per byte that says which '?' those are.
std::string AsGbkText(const std::string& utf8, std::vector<bool>& notGbk) {
    std::string gbk;
    for (size_t i = 0; i < utf8.size();) {
        size_t length = std::min(Utf8Length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        std::optional<std::string> one = Utf8ToGbk(std::string_view(utf8).substr(i, length));
        if (one && !one->empty()) {
            gbk += *one;
            notGbk.insert(notGbk.end(), one->size(), false);
        } else {
            gbk += '?';
            notGbk.push_back(true);
        }
        i += length;
    }
    return gbk;
}

}  // namespace

std::string HeldAsUtf8(const std::string& gbk) {
    return GbkToUtf8(AsControlHoldsIt(gbk)).value_or("");
}

FakeWindow::FakeWindow(FakeWindowHost& backend, const WindowLayout& layout, EventSink& sink)
    : backend_(backend), layout_(layout), sink_(sink), caption_(layout.caption) {
    controls_.resize(layout.controls.size());
    for (size_t i = 0; i < controls_.size(); ++i) {
        const ControlLayout& design = layout.controls[i];
        ControlState& c = controls_[i];
        c.text = AsControlHoldsIt(design.text);
        c.notGbk.assign(c.text.size(), false);
        c.caret = c.text.size();
        c.checked = design.checked;
        c.enabled = design.enabled;
        c.items = design.items;
        for (int r = 0; r < design.rows; ++r) {
            std::vector<std::string> row(design.columns.size());
            if (!row.empty()) row[0] = std::to_string(r);
            c.cells.push_back(std::move(row));
        }
    }
    // The first tab stop starts with the focus, as a dialog does.
    for (size_t i = 0; i < controls_.size() && focus_ < 0; ++i) {
        if (IsTabStopKind(layout.controls[i].kind) && controls_[i].enabled) {
            focus_ = static_cast<int>(i);
        }
    }
}

FakeWindow::~FakeWindow() {
    backend_.Forget(this);
}

bool FakeWindow::Usable(int control) const {
    return alive_ && control >= 0 && control < static_cast<int>(controls_.size()) &&
           controls_[control].enabled;
}

bool FakeWindow::IsEdit(int control) const {
    ControlKind kind = layout_.controls[control].kind;
    return kind == ControlKind::EditBox || kind == ControlKind::SpinEditBox;
}

void FakeWindow::Focus(int control) {
    if (focus_ == control) return;
    int left = std::exchange(focus_, control);
    if (control >= 0 && IsEdit(control)) controls_[control].caret = controls_[control].text.size();
    if (left >= 0 && IsEdit(left)) sink_.OnUserEvent(left, UserEvent::FocusLost, 0);
}

void FakeWindow::FocusNextTabStop() {
    int n = static_cast<int>(controls_.size());
    for (int step = 1; step <= n; ++step) {
        int i = ((focus_ < 0 ? -1 : focus_) + step) % n;
        if (IsTabStopKind(layout_.controls[i].kind) && controls_[i].enabled) {
            Focus(i);
            return;
        }
    }
}

void FakeWindow::InsertAtCaret(ControlState& c, const std::string& utf8) {
    std::vector<bool> flags;
    std::string held = AsGbkText(utf8, flags);
    c.text.insert(c.caret, held);
    c.notGbk.insert(c.notGbk.begin() + static_cast<std::ptrdiff_t>(c.caret), flags.begin(),
                    flags.end());
    c.caret += held.size();
}

void FakeWindow::EraseText(ControlState& c, size_t position, size_t length) {
    c.text.erase(position, length);
    auto from = c.notGbk.begin() + static_cast<std::ptrdiff_t>(position);
    c.notGbk.erase(from, from + static_cast<std::ptrdiff_t>(length));
}

void FakeWindow::UserActs() {
    if (alive_) backend_.Activated(this);
}

void FakeWindow::TypeChar(int control, int code) {
    if (!Usable(control) || !IsEdit(control)) return;
    UserActs();
    Focus(control);
    ControlState& c = controls_[control];
    c.caret = c.text.size();
    if (code == kEsc && !sink_.WantsEscape(control)) {
        if (layout_.escCloses) Close();
        return;
    }
    TypeAtCaret(control, code);
}

void FakeWindow::TypeUtf8Char(int control, const std::string& utf8) {
    std::vector<bool> flags;
    std::string gbk = AsGbkText(utf8, flags);
    if (flags.size() == 1 && flags[0]) {
        TypeChar(control, kCharNotGbk);
        return;
    }
    TypeText(control, gbk);
}

void FakeWindow::TypeAtCaret(int control, int code) {
    if (!sink_.OnCharInput(control, code)) return;
    if (code == kCharNotGbk) return;  // names no character the box could take
    ControlState& c = controls_[control];
    int how = kChangedByTyping;
    if (code == 8) {
        if (c.caret == 0) return;
        size_t start = PreviousCharStart(c.text, c.caret);
        EraseText(c, start, c.caret - start);
        c.caret = start;
    } else if (code == kCtrlV) {
        if (backend_.ClipboardUtf8().empty()) return;
        InsertAtCaret(c, backend_.ClipboardUtf8());
        how = kChangedOtherwise;  // a paste, not typing
    } else if (code < 32) {
        return;  // Enter, Esc, and with no selection Ctrl+C, Ctrl+X; no undo is kept
    } else {
        InsertAtCaret(c, HeldAsUtf8(CodeToBytes(code)));
    }
    sink_.OnUserEvent(control, UserEvent::TextChanged, how);
}

void FakeWindow::TypeVirtualKey(unsigned virtualKey, unsigned modifiers) {
    int code = CharOfVirtualKey(virtualKey, modifiers);
    if (code == 0 || !Usable(focus_) || !IsEdit(focus_)) return;
    TypeAtCaret(focus_, code);
}

void FakeWindow::TypeText(int control, const std::string& gbk) {
    for (size_t i = 0; i < gbk.size();) {
        auto lead = static_cast<unsigned char>(gbk[i]);
        if (IsLeadByte(lead) && i + 1 < gbk.size()) {
            TypeChar(control, lead << 8 | static_cast<unsigned char>(gbk[i + 1]));
            i += 2;
        } else {
            TypeChar(control, lead);
            i += 1;
        }
    }
}

void FakeWindow::InsertOtherwise(int control, const std::string& utf8) {
    if (!Usable(control) || !IsEdit(control)) return;
    Focus(control);
    if (utf8.empty()) return;
    InsertAtCaret(controls_[control], utf8);
    sink_.OnUserEvent(control, UserEvent::TextChanged, kChangedOtherwise);
}

void FakeWindow::PressShiftInsert(int control) {
    InsertOtherwise(control, backend_.ClipboardUtf8());
}

void FakeWindow::PasteFromMenu(int control) {
    InsertOtherwise(control, backend_.ClipboardUtf8());
}

void FakeWindow::CommitInputMethod(int control, const std::string& gbk) {
    CommitInputMethodUtf8(control, HeldAsUtf8(gbk));
}

void FakeWindow::CommitInputMethodUtf8(int control, const std::string& utf8) {
    InsertOtherwise(control, utf8);
}

void FakeWindow::DropText(int control, const std::string& gbk) {
    DropUtf8(control, HeldAsUtf8(gbk));
}

void FakeWindow::DropUtf8(int control, const std::string& utf8) {
    if (!Usable(control) || !IsEdit(control)) return;
    controls_[control].caret = controls_[control].text.size();  // dropped behind the text
    InsertOtherwise(control, utf8);
}

void FakeWindow::MoveFocusedRow(int control, int row) {
    ControlState& c = controls_[control];
    int rows = static_cast<int>(c.cells.size());
    if (rows == 0) return;
    row = row < 0 ? 0 : (row >= rows ? rows - 1 : row);
    if (row == c.focusedRow) return;
    c.focusedRow = row;
    c.selection = row;  // in place before the handler runs, as on every real backend
    sink_.OnUserEvent(control, UserEvent::RowFocused, row);
}

void FakeWindow::PressKey(int control, FakeKey key) {
    if (!alive_) return;
    UserActs();
    if (control >= 0) {
        if (!Usable(control)) return;
        Focus(control);
    } else {
        Focus(-1);
    }
    bool edit = control >= 0 && IsEdit(control);
    if (key == FakeKey::Escape) {
        if (edit && sink_.WantsEscape(control)) {
            TypeAtCaret(control, kEsc);
        } else if (layout_.escCloses) {
            Close();
        }
        return;
    }
    if (key == FakeKey::Tab) {
        FocusNextTabStop();
        return;
    }
    if (key == FakeKey::Enter) {
        if (edit) TypeAtCaret(control, 13);
        return;
    }
    if (control < 0) return;
    ControlState& c = controls_[control];
    if (edit && (key == FakeKey::Up || key == FakeKey::Down) &&
        layout_.controls[control].kind == ControlKind::SpinEditBox) {
        // The arrow keys work the spinner buttons, which change nothing themselves.
        sink_.OnUserEvent(control, UserEvent::Spin, key == FakeKey::Up ? 1 : -1);
        return;
    }
    if (edit) {
        switch (key) {
            case FakeKey::Home:
                c.caret = 0;
                break;
            case FakeKey::End:
                c.caret = c.text.size();
                break;
            case FakeKey::Delete:
                if (c.caret < c.text.size()) {
                    EraseText(c, c.caret, CharLength(c.text, c.caret));
                    sink_.OnUserEvent(control, UserEvent::TextChanged, kChangedOtherwise);
                }
                break;
            default:
                break;
        }
        return;
    }
    if (layout_.controls[control].kind == ControlKind::ListView) {
        int rows = static_cast<int>(c.cells.size());
        switch (key) {
            case FakeKey::Up:
                MoveFocusedRow(control, c.focusedRow < 0 ? 0 : c.focusedRow - 1);
                break;
            case FakeKey::Down:
                MoveFocusedRow(control, c.focusedRow + 1);
                break;
            case FakeKey::Home:
                MoveFocusedRow(control, 0);
                break;
            case FakeKey::End:
                MoveFocusedRow(control, rows - 1);
                break;
            default:
                break;
        }
    }
}

void FakeWindow::Click(int control) {
    if (!alive_) return;
    UserActs();
    if (control < 0) {
        Focus(-1);  // a press beside the controls takes the keyboard from them
        sink_.OnUserEvent(-1, UserEvent::MousePressed, 0);
        return;
    }
    if (!Usable(control)) return;
    switch (layout_.controls[control].kind) {
        case ControlKind::CheckBox:
            Focus(control);
            controls_[control].checked = !controls_[control].checked;
            sink_.OnUserEvent(control, UserEvent::Clicked, 0);
            break;
        case ControlKind::FlatPictureButton:
            Focus(control);
            sink_.OnUserEvent(control, UserEvent::Clicked, 0);
            break;
        case ControlKind::LinkLabel:
        case ControlKind::PictureBox:
            sink_.OnUserEvent(control, UserEvent::MousePressed, 0);
            break;
        case ControlKind::EditBox:
        case ControlKind::SpinEditBox:
        case ControlKind::ListBox:
        case ControlKind::DropDownList:
        case ControlKind::ListView:
            Focus(control);
            break;
        case ControlKind::Label:
            break;
    }
}

void FakeWindow::ClickRow(int control, int row) {
    if (!Usable(control) || layout_.controls[control].kind != ControlKind::ListView) return;
    UserActs();
    ControlState& c = controls_[control];
    if (row < 0 || row >= static_cast<int>(c.cells.size())) {
        ClickEmptyPart(control);
        return;
    }
    Focus(control);
    if (row == c.focusedRow) {
        c.selection = row;  // it kept the focus, perhaps not the selection: no row change
    } else {
        MoveFocusedRow(control, row);
    }
    sink_.OnUserEvent(control, UserEvent::Clicked, 0);
}

void FakeWindow::ClickEmptyPart(int control) {
    if (!Usable(control)) return;
    ControlKind kind = layout_.controls[control].kind;
    if (kind != ControlKind::ListBox && kind != ControlKind::ListView) return;
    UserActs();
    Focus(control);
    if (kind == ControlKind::ListView) {
        controls_[control].selection = -1;
        sink_.OnUserEvent(control, UserEvent::Clicked, 0);
    }
}

void FakeWindow::ChooseItem(int control, int index) {
    if (!Usable(control)) return;
    ControlState& c = controls_[control];
    if (index < 0 || index >= static_cast<int>(c.items.size())) return;
    UserActs();
    Focus(control);
    c.selection = index;
    sink_.OnUserEvent(control, UserEvent::ItemSelected, 0);
}

void FakeWindow::PressSpin(int control, int direction) {
    if (!Usable(control) || layout_.controls[control].kind != ControlKind::SpinEditBox) return;
    UserActs();
    sink_.OnUserEvent(control, UserEvent::Spin, direction > 0 ? 1 : -1);
}

void FakeWindow::Close() {
    if (!alive_) return;
    DestroyNow();
}

// ---- NativeWindow ----

std::string FakeWindow::GetText(int control) {
    return control < 0 ? caption_ : controls_[control].text;
}

void FakeWindow::SetText(int control, const std::string& text) {
    if (control < 0) {
        caption_ = AsControlHoldsIt(text);
        return;
    }
    controls_[control].text = AsControlHoldsIt(text);
    controls_[control].notGbk.assign(controls_[control].text.size(), false);
    controls_[control].caret = 0;  // as a native edit box does
}

void FakeWindow::SetCaret(int control, std::size_t offset) {
    ControlState& c = controls_[control];
    c.caret = offset < c.text.size() ? offset : c.text.size();
}

int FakeWindow::CountNotGbk(int control) {
    const std::vector<bool>& flags = controls_[control].notGbk;
    return static_cast<int>(std::count(flags.begin(), flags.end(), true));
}

void FakeWindow::SetWarning(int control, const std::string& tip) {
    controls_[control].warning = AsControlHoldsIt(tip);
}

bool FakeWindow::GetChecked(int control) {
    return controls_[control].checked;
}
void FakeWindow::SetChecked(int control, bool checked) {
    controls_[control].checked = checked;
}
int FakeWindow::GetSelection(int control) {
    return controls_[control].selection;
}
void FakeWindow::SetSelection(int control, int index) {
    controls_[control].selection = index;
    controls_[control].focusedRow = index;  // a list view's focus goes with it
}
bool FakeWindow::GetEnabled(int control) {
    return controls_[control].enabled;
}

void FakeWindow::SetEnabled(int control, bool enabled) {
    controls_[control].enabled = enabled;
    if (!enabled && focus_ == control) focus_ = -1;
}

int FakeWindow::AddItem(int control, const std::string& text) {
    controls_[control].items.push_back(AsControlHoldsIt(text));
    return static_cast<int>(controls_[control].items.size()) - 1;
}

int FakeWindow::ItemCount(int control) {
    return static_cast<int>(controls_[control].items.size());
}

std::string FakeWindow::ItemText(int control, int index) {
    return controls_[control].items[index];
}

void FakeWindow::SetItemText(int control, int index, const std::string& text) {
    controls_[control].items[index] = AsControlHoldsIt(text);
}

void FakeWindow::DeleteItem(int control, int index) {
    ControlState& c = controls_[control];
    c.items.erase(c.items.begin() + index);
    // A native list box drops the selection of a deleted item and shifts later ones.
    if (c.selection == index)
        c.selection = -1;
    else if (c.selection > index)
        --c.selection;
}

void FakeWindow::ClearItems(int control) {
    controls_[control].items.clear();
    controls_[control].selection = -1;
}

int FakeWindow::RowCount(int control) {
    return static_cast<int>(controls_[control].cells.size());
}

std::string FakeWindow::CellText(int control, int row, int column) {
    return controls_[control].cells[row][column];
}

void FakeWindow::SetCellText(int control, int row, int column, const std::string& text) {
    controls_[control].cells[row][column] = AsControlHoldsIt(text);
}

void FakeWindow::SetVisible(bool visible) {
    visible_ = visible;
    // Shown, a window is activated; hidden, it hands the focus on.
    if (visible) {
        backend_.Activated(this);
    } else {
        backend_.Deactivated(this);
    }
}

void FakeWindow::SetShowState(ShowState state) {
    state_ = state;
    if (state == ShowState::Minimized) {
        backend_.Deactivated(this);
        return;
    }
    backend_.Activated(this);
    if (state != ShowState::Normal) return;
    visible_ = true;
}

void FakeWindow::Activate() {
    visible_ = true;
    if (state_ == ShowState::Minimized) state_ = ShowState::Normal;
    backend_.Activated(this);
}

std::intptr_t FakeWindow::SendMessage(unsigned message, std::uintptr_t wParam,
                                      std::intptr_t lParam) {
    if (!alive_) return 0;
    return sink_.OnNativeMessage(message, wParam, lParam);
}

std::intptr_t FakeWindow::DefaultMessage(unsigned message, std::uintptr_t, std::intptr_t) {
    if (!alive_) return 0;
    lastMessage_ = message;  // recorded for tests
    if (message == kWmClose) Close();
    return 0;
}

void FakeWindow::DestroyLater() {
    if (!alive_ || destroyPending_) return;
    destroyPending_ = true;
    backend_.ScheduleDestroy(this);
}

void FakeWindow::DestroyNow() {
    if (!alive_ || destroying_) return;
    destroying_ = true;
    // The procedure chain sees the window go while it still exists; it cannot stop it.
    std::weak_ptr<bool> exists = exists_;
    sink_.OnNativeMessage(kWmDestroy, 0, 0);
    if (exists.expired()) return;  // its owner let go of it meanwhile
    alive_ = false;
    visible_ = false;
    backend_.WindowDestroyed(this);
    sink_.OnDestroyed();
}

}  // namespace tk
