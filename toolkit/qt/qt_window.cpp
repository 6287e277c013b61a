#include "toolkit/qt/qt_window.h"

#include <QMetaObject>
#include <QWindow>

#include "toolkit/native_messages.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/qt/qt_window_drag.h"

namespace tk::qt {

namespace {

constexpr unsigned kNcLButtonDown = 0xA1;  // WM_NCLBUTTONDOWN
constexpr std::uintptr_t kHitCaption = 2;  // HTCAPTION

}  // namespace

void QtWindow::LaterDeleter::operator()(QWidget* widget) const {
    widget->hide();
    widget->deleteLater();
}

QtWindow::QtWindow(const WindowLayout& layout, EventSink& sink, WindowRegistry& registry)
    : sink_(sink), registry_(registry), router_(std::make_shared<EventRouter>(sink)) {
    surface_.reset(std::make_unique<Surface>(router_, layout).release());
    // Children are made in layout order, which is also the Tab order Qt follows.
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        controls_.push_back(
            BuildControl(layout.controls[i], static_cast<int>(i), router_, *surface_));
    }
    router_->SetCloseHandler([this] { DestroyNow(); });
    registry_.WindowOpened(*this);
    surface_->show();
    registry_.ActivateShown(*surface_);
}

QtWindow::~QtWindow() {
    if (!alive_) return;
    // The owner let go of a window that still exists: it goes without telling anyone.
    alive_ = false;
    router_->Detach();
    surface_.reset();
    registry_.WindowGone(*this);
}

void QtWindow::DestroyNow() {
    if (!alive_ || destroying_) return;
    destroying_ = true;
    // The procedure chain sees the window go while it still exists; it cannot stop it.
    std::weak_ptr<bool> exists = exists_;
    sink_.OnNativeMessage(kWmDestroy, 0, 0);
    if (exists.expired()) return;  // its owner let go of it meanwhile
    alive_ = false;
    EventSink& sink = sink_;
    router_->Detach();
    surface_.reset();
    registry_.WindowGone(*this);
    sink.OnDestroyed();  // last: the owner may delete this object in there
}

void QtWindow::DestroyLater() {
    if (!alive_) return;
    // Queued behind the running handler; dropped with the surface if that goes first.
    QMetaObject::invokeMethod(
        surface_.get(), [router = router_] { router->Close(); }, Qt::QueuedConnection);
}

// ---- Text, ticks, state ----

std::string QtWindow::GetText(int control) {
    if (control < 0) return FromQString(surface_->windowTitle());
    const ControlWidgets& w = At(control);
    if (w.edit) return FromQString(w.edit->text());
    if (w.check) return FromQString(w.check->text());
    if (w.label) return FromQString(w.label->text());
    if (w.button) return FromQString(w.button->text());
    if (w.combo) return FromQString(w.combo->currentText());
    return {};
}

void QtWindow::SetText(int control, const std::string& text) {
    EventRouter::Quiet quiet(*router_);
    QString value = ToQString(text);
    if (control < 0) {
        surface_->setWindowTitle(value);
        return;
    }
    const ControlWidgets& w = At(control);
    if (w.edit) w.edit->setText(value);
    if (w.check) w.check->setText(value);
    if (w.label) w.label->setText(value);
    if (w.button) w.button->setText(value);
}

void QtWindow::SetCaret(int control, std::size_t offset) {
    EventRouter::Quiet quiet(*router_);
    if (CharEdit* edit = At(control).edit) {
        edit->setCursorPosition(IndexOfGbkOffset(edit->text(), offset));
    }
}

int QtWindow::CountNotGbk(int control) {
    CharEdit* edit = At(control).edit;
    return edit ? qt::CountNotGbk(edit->text()) : 0;
}

void QtWindow::SetWarning(int control, const std::string& tip) {
    if (CharEdit* edit = At(control).edit) edit->SetWarning(ToQString(tip));
}

bool QtWindow::GetChecked(int control) {
    const ControlWidgets& w = At(control);
    return w.check && w.check->isChecked();
}

void QtWindow::SetChecked(int control, bool checked) {
    EventRouter::Quiet quiet(*router_);
    if (QCheckBox* check = At(control).check) check->setChecked(checked);
}

int QtWindow::GetSelection(int control) {
    const ControlWidgets& w = At(control);
    if (w.combo) return w.combo->currentIndex();
    if (w.list) return w.list->Selected();
    if (w.view) return w.view->Selected();
    return -1;
}

void QtWindow::SetSelection(int control, int index) {
    EventRouter::Quiet quiet(*router_);
    const ControlWidgets& w = At(control);
    if (w.combo) w.combo->setCurrentIndex(index);
    if (w.list) w.list->Select(index);
    if (w.view) w.view->Select(index);
}

bool QtWindow::GetEnabled(int control) {
    return At(control).outer->isEnabled();
}

void QtWindow::SetEnabled(int control, bool enabled) {
    EventRouter::Quiet quiet(*router_);
    At(control).outer->setEnabled(enabled);
}

// ---- Items of list boxes and drop-down lists ----

int QtWindow::AddItem(int control, const std::string& text) {
    EventRouter::Quiet quiet(*router_);
    const ControlWidgets& w = At(control);
    if (w.combo) {
        int selected = w.combo->currentIndex();
        w.combo->addItem(ToQString(text));
        w.combo->setCurrentIndex(selected);  // adding an item chooses nothing
        return w.combo->count() - 1;
    }
    if (w.list) {
        w.list->addItem(ToQString(text));
        return w.list->count() - 1;
    }
    return -1;
}

int QtWindow::ItemCount(int control) {
    const ControlWidgets& w = At(control);
    if (w.combo) return w.combo->count();
    if (w.list) return w.list->count();
    return 0;
}

std::string QtWindow::ItemText(int control, int index) {
    const ControlWidgets& w = At(control);
    if (w.combo) return FromQString(w.combo->itemText(index));
    if (w.list) return FromQString(w.list->item(index)->text());
    return {};
}

void QtWindow::SetItemText(int control, int index, const std::string& text) {
    EventRouter::Quiet quiet(*router_);
    const ControlWidgets& w = At(control);
    if (w.combo) w.combo->setItemText(index, ToQString(text));
    if (w.list) w.list->item(index)->setText(ToQString(text));
}

void QtWindow::DeleteItem(int control, int index) {
    EventRouter::Quiet quiet(*router_);
    const ControlWidgets& w = At(control);
    if (w.combo) {
        // A native list drops the choice of a deleted item and shifts later ones.
        int selected = w.combo->currentIndex();
        w.combo->removeItem(index);
        w.combo->setCurrentIndex(selected == index  ? -1
                                 : selected > index ? selected - 1
                                                    : selected);
    }
    if (w.list) {
        int selected = w.list->Selected();
        std::unique_ptr<QListWidgetItem> gone(w.list->takeItem(index));
        w.list->Select(selected == index ? -1 : selected > index ? selected - 1 : selected);
    }
}

void QtWindow::ClearItems(int control) {
    EventRouter::Quiet quiet(*router_);
    const ControlWidgets& w = At(control);
    if (w.combo) w.combo->clear();
    if (w.list) w.list->clear();
}

// ---- List view cells ----

int QtWindow::RowCount(int control) {
    ReportView* view = At(control).view;
    return view ? view->rowCount() : 0;
}

std::string QtWindow::CellText(int control, int row, int column) {
    ReportView* view = At(control).view;
    QTableWidgetItem* item = view ? view->item(row, column) : nullptr;
    return item ? FromQString(item->text()) : std::string();
}

void QtWindow::SetCellText(int control, int row, int column, const std::string& text) {
    EventRouter::Quiet quiet(*router_);
    ReportView* view = At(control).view;
    if (!view) return;
    if (QTableWidgetItem* item = view->item(row, column)) item->setText(ToQString(text));
}

// ---- The window ----

bool QtWindow::IsVisible() {
    return surface_->isVisible();
}

void QtWindow::SetVisible(bool visible) {
    EventRouter::Quiet quiet(*router_);
    surface_->setVisible(visible);
}

bool QtWindow::IsTopmost() {
    return surface_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void QtWindow::SetTopmost(bool topmost) {
    EventRouter::Quiet quiet(*router_);
    bool visible = surface_->isVisible();
    surface_->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible) surface_->show();  // changing the flags hides a window
}

ShowState QtWindow::GetShowState() {
    if (surface_->isMinimized()) return ShowState::Minimized;
    if (surface_->isMaximized()) return ShowState::Maximized;
    return ShowState::Normal;
}

void QtWindow::SetShowState(ShowState state) {
    EventRouter::Quiet quiet(*router_);
    switch (state) {
        case ShowState::Minimized:
            surface_->showMinimized();
            break;
        case ShowState::Maximized:
            surface_->showMaximized();
            break;
        case ShowState::Normal:
            surface_->showNormal();
            break;
    }
}

void QtWindow::Activate() {
    EventRouter::Quiet quiet(*router_);
    if (surface_->isMinimized()) {
        surface_->showNormal();
    } else {
        surface_->show();
    }
    surface_->raise();
    registry_.ActivateShown(*surface_);
}

std::uintptr_t QtWindow::NativeHandle() {
    return reinterpret_cast<std::uintptr_t>(static_cast<QWidget*>(surface_.get()));
}

std::intptr_t QtWindow::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!alive_) return 0;
    return sink_.OnNativeMessage(message, wParam, lParam);
}

std::intptr_t QtWindow::DefaultMessage(unsigned message, std::uintptr_t wParam, std::intptr_t) {
    if (!alive_) return 0;
    // A press on the caption: the window follows the mouse until the button is released.
    if (message == kNcLButtonDown && wParam == kHitCaption) MoveWithMouse(*surface_);
    if (message == kWmClose) DestroyNow();  // as the close box
    return 0;
}

}  // namespace tk::qt
