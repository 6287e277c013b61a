#pragma once
// One window of the program built from its layout with plain Win32 controls. Changes made
// through NativeWindow are silent; the user's actions reach the EventSink.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/layout.h"
#include "toolkit/native_window.h"
#include "toolkit/win32/win32_dpi.h"
#include "toolkit/win32/win32_fonts.h"
#include "toolkit/win32/win32_handles.h"

namespace tk::win32 {

class Win32WindowHost;

class Win32Window final : public NativeWindow {
public:
    Win32Window(Win32WindowHost& backend, const WindowLayout& layout, EventSink& sink);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window and its controls, centred and shown; false when the system refused.
    bool Create(LPCWSTR windowClass);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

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
    bool IsVisible() override;
    void SetVisible(bool visible) override;
    bool IsTopmost() override;
    void SetTopmost(bool topmost) override;
    ShowState GetShowState() override;
    void SetShowState(ShowState state) override;
    void Activate() override;
    std::uintptr_t NativeHandle() override;
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    std::intptr_t DefaultMessage(unsigned message, std::uintptr_t wParam,
                                 std::intptr_t lParam) override;
    void DestroyLater() override;

private:
    struct Control {
        ControlKind kind = ControlKind::Label;
        HWND hwnd = nullptr;
        HWND spinner = nullptr;  // up/down buttons beside a spinner edit box
        bool hot = false;        // a flat button under the mouse
        // Edit boxes: an input method is composing in the box, and the text changed meanwhile.
        bool composing = false;
        bool changedWhileComposing = false;
        bool warned = false;  // edit boxes: tinted, the warning as their tooltip
        std::string tip;      // list boxes: the tooltip given for the item under the mouse
        UniqueIcon icon;  // picture boxes
        UniqueBitmap bitmap;
    };

    // Native notifications that code causes are not the user's: they are dropped meanwhile.
    class Silence {
    public:
        explicit Silence(Win32Window& window) : window_(window) { ++window_.silent_; }
        ~Silence() { --window_.silent_; }
        Silence(const Silence&) = delete;
        Silence& operator=(const Silence&) = delete;

    private:
        Win32Window& window_;
    };

    // Window messages (win32_window.cpp).
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(const NMHDR& header);
    LRESULT OnControlColor(UINT message, WPARAM wParam, LPARAM lParam);
    void PaintBackground(HDC dc);
    void OnActivate(WPARAM wParam);
    void OnFinalDestroy(HWND hwnd);
    void Report(int control, UserEvent event, int arg = 0);

    static constexpr int kSpinnerWidth = 13;
    static constexpr int kDropDownListHeight = 200;  // room for the opened list below the box

    // DPI: the layouts are drawn for 96 DPI and shown at the window's (win32_window_dpi.cpp).
    int Scaled(int length) const { return ScaleToDpi(length, dpi_); }
    RECT BoxOf(int index) const;  // the control's layout box at the window's DPI
    SIZE OuterSizeAt(UINT dpi) const;
    void LoadWindowPictures();
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void PlaceControl(int index);

    // The list view's rows fit its height (win32_list_rows.cpp).
    void FitListRows(int index);
    LRESULT OnListCustomDraw(int index, const NMHDR& header);

    // Controls (win32_window_controls.cpp).
    bool CreateControls();
    HWND CreateControl(int index);
    bool AttachSpinner(int index);
    void NarrowSpinner(int index);
    void SetNarrowMargins(HWND edit);
    void LoadPictureInto(int index);
    void FillListView(int index);
    void FitDropDownHeight(int index);
    void AddTooltips();
    HWND Tooltips();  // made when first needed
    // Gives the control `tip` as its tooltip, or none for an empty one.
    void SetTooltip(int index, const std::string& tip);
    // A list box's tooltip for the mouse at `point`: the item's text where it is cut off
    // (win32_list_tips.cpp).
    void FollowItemTip(int index, LPARAM point);
    LRESULT OnEditColor(WPARAM wParam, LPARAM lParam);
    void DrawFlatButton(const DRAWITEMSTRUCT& item);
    static LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR index, DWORD_PTR self);
    LRESULT OnControlMessage(HWND hwnd, int index, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnEditChar(HWND hwnd, int index, WPARAM wParam, LPARAM lParam);
    LRESULT OnEditImeChars(HWND hwnd, WPARAM wParam);
    LRESULT OnEditComposition(HWND hwnd, int index, UINT message, WPARAM wParam, LPARAM lParam);
    void OnEditChanged(int index);

    int IndexOf(HWND control) const;
    const Control* Find(int index) const;
    HWND ControlWindow(int index) const;  // -1 gives the window itself

    Win32WindowHost& backend_;
    const WindowLayout& layout_;
    EventSink* sink_;
    UniqueWindow hwnd_;
    // Hints of the controls. Not owned by the window: under Wine an owned topmost popup
    // keeps its owner from becoming topmost. Destroyed with the window.
    UniqueWindow tooltip_;
    HWND lastFocus_ = nullptr;  // the control to give the focus back on activation
    std::vector<Control> controls_;
    UINT dpi_ = kDesignDpi;
    WindowFonts fonts_;
    UniqueIcon smallIcon_, bigIcon_;  // the ones the window shows
    UniqueBitmap banner_;
    SIZE bannerSize_{};
    HBRUSH background_ = nullptr;  // a system or stock brush: not ours to delete
    UniqueBrush warningTint_;      // edit boxes with a warning; made when first needed
    COLORREF backgroundColor_ = 0;
    int silent_ = 0;
    int typingInto_ = -1;   // the edit box acting on a typed character, while it does
    bool created_ = false;  // from then on messages go through the procedure chain
    // Cleared on destruction: a handler that deletes this window leaves the flag behind.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tk::win32
