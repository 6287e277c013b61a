#pragma once
// An in-memory window. Tests act on it as a user would (type, click, choose, press keys) and
// it reports exactly the user events a real backend reports.

#include <memory>
#include <string>
#include <vector>

#include "toolkit/layout.h"
#include "toolkit/native_window.h"

namespace tk {

class FakeWindowHost;

// GBK text in UTF-8, as a real control takes it: bytes that are no GBK come out changed.
std::string HeldAsUtf8(const std::string& gbk);

enum class FakeKey { Up, Down, Home, End, Escape, Enter, Tab, Delete };

class FakeWindow final : public NativeWindow {
public:
    FakeWindow(FakeWindowHost& backend, const WindowLayout& layout, EventSink& sink);
    ~FakeWindow() override;

    // ---- What a user does ----
    void TypeChar(int control, int code);  // at the end of the text, as after a click there
    // One character given in UTF-8 (one GBK may not hold), typed as TypeChar does.
    void TypeUtf8Char(int control, const std::string& utf8);
    void TypeText(int control, const std::string& gbk);  // one TypeChar per character
    void PressKey(int control, FakeKey key);
    // Text that reaches an edit box without a typed character: the clipboard's by Shift+Insert
    // or by the Paste item of the menu a right click in the box opens (both at the caret), an
    // input method's commit of the characters the user picked (at the caret), or text dragged
    // from another program and dropped behind the box's text.
    void PressShiftInsert(int control);
    void PasteFromMenu(int control);
    void CommitInputMethod(int control, const std::string& gbk);
    void DropText(int control, const std::string& gbk);
    // The same with text in UTF-8, which may hold characters GBK cannot (the clipboard's too).
    void CommitInputMethodUtf8(int control, const std::string& utf8);
    void DropUtf8(int control, const std::string& utf8);
    void Click(int control);  // -1 presses the window surface
    // A click on a list view's row: the row takes the focus and the selection, then the click
    // is reported. A row out of range is a click where no row is.
    void ClickRow(int control, int row);
    // A click on a list where no item is. A list box keeps its selection and reports nothing;
    // a list view drops its selection, keeps its focused row and reports the click.
    void ClickEmptyPart(int control);
    void ChooseItem(int control, int index);
    void PressSpin(int control, int direction);
    void Close();  // the close button
    // A key pressed while this window is active, for its focused control: a key that types a
    // character (a digit of either keyboard, a letter, the space bar) types it at the caret
    // of a focused edit box, through the box's character handling. Other keys and controls
    // take nothing here.
    void TypeVirtualKey(unsigned virtualKey, unsigned modifiers);
    int FocusedControl() const { return focus_; }
    // An edit box's tooltip while it is tinted; empty when it is not.
    const std::string& WarningOf(int control) const { return controls_[control].warning; }
    const WindowLayout& Layout() const { return layout_; }
    bool Alive() const { return alive_; }

    // ---- NativeWindow ----
    std::string GetText(int control) override;
    void SetText(int control, const std::string& text) override;
    void SetCaret(int control, std::size_t offset) override;
    int CountNotGbk(int control) override;
    void SetWarning(int control, const std::string& tip) override;
    bool GetChecked(int control) override;
    void SetChecked(int control, bool checked) override;
    int GetSelection(int control) override;
    void SetSelection(int control, int index) override;
    bool GetEnabled(int control) override;
    void SetEnabled(int control, bool enabled) override;
    int AddItem(int control, const std::string& text) override;
    int ItemCount(int control) override;
    std::string ItemText(int control, int index) override;
    void SetItemText(int control, int index, const std::string& text) override;
    void DeleteItem(int control, int index) override;
    void ClearItems(int control) override;
    int RowCount(int control) override;
    std::string CellText(int control, int row, int column) override;
    void SetCellText(int control, int row, int column, const std::string& text) override;
    bool IsVisible() override { return visible_; }
    void SetVisible(bool visible) override;
    bool IsTopmost() override { return topmost_; }
    void SetTopmost(bool topmost) override { topmost_ = topmost; }
    ShowState GetShowState() override { return state_; }
    void SetShowState(ShowState state) override;
    void Activate() override;
    std::uintptr_t NativeHandle() override { return reinterpret_cast<std::uintptr_t>(this); }
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    std::intptr_t DefaultMessage(unsigned message, std::uintptr_t wParam,
                                 std::intptr_t lParam) override;
    void DestroyLater() override;

    // Called by the backend when a deferred destroy comes due.
    void DestroyNow();
    unsigned LastMessageSent() const { return lastMessage_; }

private:
    struct ControlState {
        std::string text;
        // Edit boxes: one flag per byte of text, set on each '?' that stands for a character
        // GBK cannot hold (the box keeps the character itself, as a real one does).
        std::vector<bool> notGbk;
        size_t caret = 0;  // byte offset into text, on a character boundary
        std::string warning;
        bool checked = false;
        bool enabled = true;
        int selection = -1;
        // List views: the row with the focus rectangle, which keys move from. A click on the
        // empty part drops the selection but not the focus.
        int focusedRow = -1;
        std::vector<std::string> items;
        std::vector<std::vector<std::string>> cells;
    };

    bool Usable(int control) const;
    void UserActs();  // the user's action on the window makes it the active one
    bool IsEdit(int control) const;
    void Focus(int control);
    void FocusNextTabStop();
    // Inserts UTF-8 text at the caret.
    void InsertAtCaret(ControlState& c, const std::string& utf8);
    void EraseText(ControlState& c, size_t position, size_t length);
    void TypeAtCaret(int control, int code);
    // Focuses the box and inserts the UTF-8 text at the caret, as pasting does.
    void InsertOtherwise(int control, const std::string& utf8);
    void MoveFocusedRow(int control, int row);

    FakeWindowHost& backend_;
    const WindowLayout& layout_;
    EventSink& sink_;
    std::vector<ControlState> controls_;
    std::string caption_;
    int focus_ = -1;
    bool visible_ = true;
    bool topmost_ = false;
    ShowState state_ = ShowState::Normal;
    bool alive_ = true;
    bool destroyPending_ = false;
    bool destroying_ = false;
    std::shared_ptr<bool> exists_ = std::make_shared<bool>(true);
    unsigned lastMessage_ = 0;
};

}  // namespace tk
