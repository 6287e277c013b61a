#pragma once
// One window of the Qt backend: a Surface with the layout's controls on it.

#include <QCheckBox>
#include <QComboBox>
#include <memory>
#include <vector>

#include "toolkit/layout.h"
#include "toolkit/native_window.h"
#include "toolkit/qt/qt_char_edit.h"
#include "toolkit/qt/qt_lists.h"
#include "toolkit/qt/qt_router.h"
#include "toolkit/qt/qt_static_widgets.h"
#include "toolkit/qt/qt_surface.h"

namespace tk::qt {

class QtWindow;

// Knows the windows that exist: the message loop ends when the last one went, and messages
// for a window handle (hotkeys) find their window.
class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;
    virtual void WindowOpened(QtWindow& window) = 0;
    virtual void WindowGone(QtWindow& window) = 0;
    // Gives a top-level the program has just shown the keyboard focus (see X11Activation).
    virtual void ActivateShown(QWidget& window) = 0;
};

// The widgets of one control; only those of its kind are set. The surface owns them all.
struct ControlWidgets {
    QWidget* outer = nullptr;  // the widget at the layout position
    CharEdit* edit = nullptr;  // edit boxes, also inside spinner boxes
    QCheckBox* check = nullptr;
    QComboBox* combo = nullptr;
    ListBoxWidget* list = nullptr;
    ReportView* view = nullptr;
    QLabel* label = nullptr;  // labels, link labels, picture boxes
    FlatButton* button = nullptr;
};

// The property that marks each control's outer widget with its index in the layout.
inline constexpr const char* kControlProperty = "tkControl";

ControlWidgets BuildControl(const ControlLayout& layout, int index, const RouterPtr& router,
                            Surface& surface);

class QtWindow final : public NativeWindow {
public:
    QtWindow(const WindowLayout& layout, EventSink& sink, WindowRegistry& registry);
    ~QtWindow() override;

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
    // Deleting a widget from inside its own event handler is not safe: Qt deletes it later.
    struct LaterDeleter {
        void operator()(QWidget* widget) const;
    };

    void DestroyNow();
    const ControlWidgets& At(int control) const { return controls_[control]; }

    EventSink& sink_;
    WindowRegistry& registry_;
    RouterPtr router_;
    std::unique_ptr<Surface, LaterDeleter> surface_;
    std::vector<ControlWidgets> controls_;
    bool alive_ = true;
    bool destroying_ = false;
    // Outlives this object only in a weak pointer: tells DestroyNow that its owner deleted
    // the window while WM_DESTROY was being handled.
    std::shared_ptr<bool> exists_ = std::make_shared<bool>(true);
};

}  // namespace tk::qt
