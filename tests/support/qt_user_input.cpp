#include "tests/support/qt_user_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <memory>
#include <optional>

#include "toolkit/qt/qt_message_box.h"
#include "toolkit/qt/qt_spin_edit.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/qt/qt_window.h"

// Qt Gui's entry points for input as a window system delivers it (the same ones Qt Test uses).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace tk::qt::user {

namespace {

constexpr int kActivationTimeoutMs = 3000;

struct Keystroke {
    int key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The key press a user makes for a one-byte character code.
Keystroke KeystrokeFor(int code) {
    QString text(QChar(static_cast<char16_t>(code)));
    switch (code) {
        case 8:
            return {Qt::Key_Backspace, text};
        case 9:
            return {Qt::Key_Tab, text};
        case 13:
            return {Qt::Key_Return, text};
        case 27:
            return {Qt::Key_Escape, text};
        default:
            break;
    }
    if (code >= 1 && code <= 26) return {Qt::Key_A + code - 1, text, Qt::ControlModifier};
    if (code >= 'a' && code <= 'z') return {Qt::Key_A + code - 'a', text};
    if (code >= 'A' && code <= 'Z') return {Qt::Key_A + code - 'A', text, Qt::ShiftModifier};
    if (code > 0x7F) {
        // A key whose keysym is the character: Qt numbers it by the character's capital.
        QString character = CodeText(code);
        if (character.isEmpty()) return {Qt::Key_unknown, {}};
        return {character[0].toUpper().unicode(), character};
    }
    return {code, text};  // Qt numbers the other ASCII keys by their character
}

Keystroke KeystrokeFor(Key key) {
    switch (key) {
        case Key::Up:
            return {Qt::Key_Up, {}};
        case Key::Down:
            return {Qt::Key_Down, {}};
        case Key::Home:
            return {Qt::Key_Home, {}};
        case Key::End:
            return {Qt::Key_End, {}};
        case Key::Escape:
            return {Qt::Key_Escape, QStringLiteral("\x1b")};
        case Key::Enter:
            return {Qt::Key_Return, QStringLiteral("\r")};
        case Key::Tab:
            return {Qt::Key_Tab, QStringLiteral("\t")};
        case Key::Delete:
            return {Qt::Key_Delete, QStringLiteral("\x7f")};
    }
    return {Qt::Key_unknown, {}};
}

void SendKey(QWindow* target, const Keystroke& k) {
    QPointer<QWindow> window(target);
    qt_handleKeyEvent(window, QEvent::KeyPress, k.key, k.modifiers, k.text, false, 1);
    QCoreApplication::processEvents();
    // The press may have closed the window; the release then goes nowhere.
    if (!window) return;
    qt_handleKeyEvent(window, QEvent::KeyRelease, k.key, k.modifiers, k.text, false, 1);
    QCoreApplication::processEvents();
}

// A move to the point, then a press and release of the button there.
void ClickAt(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    static int timestamp = 0;
    QWidget* top = widget->window();
    QPointer<QWindow> window(top->windowHandle());
    QPointF local = widget->mapTo(top, point);
    QPointF global = window->mapToGlobal(local);
    auto send = [&](Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type) {
        if (!window) return;  // an earlier step closed the window
        timestamp += 10;
        qt_handleMouseEvent(window, local, global, state, button, type, Qt::NoModifier, timestamp);
        QCoreApplication::processEvents();
    };
    send(Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
    send(button, button, QEvent::MouseButtonPress);
    send(Qt::NoButton, button, QEvent::MouseButtonRelease);
    timestamp += 1000;  // so that the next click is no double click
}

QWidget* SurfaceOf(std::uintptr_t window) {
    return reinterpret_cast<QWidget*>(window);
}

int ControlIndexOf(const QWidget* widget) {
    QVariant index = widget->property(kControlProperty);
    return index.isValid() ? index.toInt() : -1;
}

QWidget* ControlOf(QWidget* surface, int control) {
    for (QWidget* child : surface->findChildren<QWidget*>()) {
        if (ControlIndexOf(child) == control) return child;
    }
    return nullptr;
}

QLineEdit* EditIn(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit;
    return control->findChild<QLineEdit*>();
}

// The window has the keyboard: a popup that closed may leave no window with it.
bool IsActive(QWidget* surface) {
    return QApplication::activeWindow() == surface &&
           QGuiApplication::focusWindow() == surface->windowHandle();
}

std::string Activate(QWidget* surface) {
    if (IsActive(surface)) return {};
    if (!surface->isVisible()) return "the window is hidden";
    surface->raise();
    surface->activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (!IsActive(surface)) {
        if (waited.elapsed() > kActivationTimeoutMs) return "the window did not become active";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return {};
}

// Gives the control the focus as a click would, with the caret at the end of an edit box.
std::string Focus(QWidget* surface, QWidget* target) {
    if (std::string error = Activate(surface); !error.empty()) return error;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == target || target->isAncestorOf(focus))) return {};
    target->setFocus(Qt::MouseFocusReason);
    if (QLineEdit* edit = EditIn(target)) edit->end(false);
    return {};
}

// Somewhere on the window that no control covers.
std::optional<QPoint> FreePoint(QWidget* surface) {
    for (int y = 1; y < surface->height(); y += 2) {
        for (int x = 1; x < surface->width(); x += 2) {
            if (!surface->childAt(x, y)) return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// A check box reacts to its box and caption, not to the empty rest of its rectangle.
QPoint ClickPoint(QWidget* widget) {
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        return check->style()
            ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check)
            .center();
    }
    return widget->rect().center();
}

std::string NoControl(int control) {
    return "no control " + std::to_string(control);
}

}  // namespace

std::string TypeChar(std::uintptr_t window, int control, int code) {
    QWidget* surface = SurfaceOf(window);
    QWidget* target = ControlOf(surface, control);
    if (!target) return NoControl(control);
    if (!EditIn(target)) return "control " + std::to_string(control) + " is no edit box";
    if (!target->isEnabled()) return {};  // nobody can type there
    if (std::string error = Focus(surface, target); !error.empty()) return error;
    SendKey(surface->windowHandle(), KeystrokeFor(code));
    return {};
}

namespace {

// Clicks the Paste item of the menu a right click in the box opened.
std::string ChoosePasteFromMenu(QLineEdit* edit) {
    ClickAt(edit, edit->rect().center(), Qt::RightButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return "a right click in the box opened no menu";
    for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
            if (!action->isEnabled()) return "the menu's Paste item is disabled";
            ClickAt(menu, menu->actionGeometry(action).center());
            return {};
        }
    }
    menu->close();
    return "the box's menu has no Paste item";
}

// A drag that enters the box from outside, moves to the end of its text and is dropped there,
// as the window delivers a drag from another program.
std::string DropOn(QLineEdit* edit, const QString& text) {
    QMimeData data;
    data.setText(text);
    QPoint point(edit->width() - 3, edit->height() / 2);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    if (!enter.isAccepted()) return "the box refused the drag";
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &drop);
    return {};
}

}  // namespace

std::string InsertText(std::uintptr_t window, int control, Insertion way, const std::string& gbk,
                       bool& offered) {
    return InsertUtf8(window, control, way, Utf8Of(gbk), offered);
}

std::string Utf8Of(const std::string& gbk) {
    return ToQString(gbk).toStdString();
}

std::string TypeUtf8Char(std::uintptr_t window, int control, const std::string& utf8) {
    QWidget* surface = SurfaceOf(window);
    QWidget* target = ControlOf(surface, control);
    if (!target) return NoControl(control);
    if (!EditIn(target)) return "control " + std::to_string(control) + " is no edit box";
    if (!target->isEnabled()) return {};
    if (std::string error = Focus(surface, target); !error.empty()) return error;
    QString character = QString::fromStdString(utf8);
    // Qt numbers a key by its character's capital; one outside the basic plane has no number.
    int key = Qt::Key_unknown;
    if (character.size() == 1) key = character[0].toUpper().unicode();
    SendKey(surface->windowHandle(), {key, character});
    return {};
}

std::string EditWarning(std::uintptr_t window, int control, bool& tinted, std::string& tip) {
    QWidget* target = ControlOf(SurfaceOf(window), control);
    if (!target) return NoControl(control);
    QLineEdit* edit = EditIn(target);
    if (!edit) return "control " + std::to_string(control) + " is no edit box";
    // A point inside the frame, right of any text the box holds.
    QImage drawn = edit->grab().toImage();
    QColor seen = drawn.pixelColor(drawn.width() - 4, drawn.height() / 2);
    tinted = (seen.rgb() & 0xFFFFFF) == kWarningTint;
    tip = FromQString(edit->toolTip());
    return {};
}

std::string InsertUtf8(std::uintptr_t window, int control, Insertion way, const std::string& utf8,
                       bool& offered) {
    offered = true;
    QWidget* surface = SurfaceOf(window);
    QWidget* target = ControlOf(surface, control);
    if (!target) return NoControl(control);
    QLineEdit* edit = EditIn(target);
    if (!edit) return "control " + std::to_string(control) + " is no edit box";
    if (!target->isEnabled()) return {};
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (way == Insertion::MiddleClick && !clipboard->supportsSelection()) {
        offered = false;  // no selection to paste from
        return {};
    }
    if (std::string error = Focus(surface, target); !error.empty()) return error;
    QString text = QString::fromStdString(utf8);
    switch (way) {
        case Insertion::ShiftInsert:
            clipboard->setText(text);
            SendKey(surface->windowHandle(), {Qt::Key_Insert, {}, Qt::ShiftModifier});
            return {};
        case Insertion::MenuPaste:
            clipboard->setText(text);
            return ChoosePasteFromMenu(edit);
        case Insertion::MiddleClick:
            clipboard->setText(text, QClipboard::Selection);
            ClickAt(edit, QPoint(edit->width() - 3, edit->height() / 2), Qt::MiddleButton);
            return {};
        case Insertion::InputMethod: {
            // What an input method hands over once the user has picked the characters.
            QObject* focus = QGuiApplication::focusObject();
            if (!focus) return "nothing has the keyboard focus";
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(focus, &commit);
            return {};
        }
        case Insertion::Drop:
            return DropOn(edit, text);
    }
    return {};
}

std::string FocusControl(std::uintptr_t window, int control) {
    QWidget* surface = SurfaceOf(window);
    if (control < 0) {
        if (std::string error = Activate(surface); !error.empty()) return error;
        if (QWidget* focus = surface->focusWidget()) focus->clearFocus();
        return {};
    }
    QWidget* target = ControlOf(surface, control);
    if (!target) return NoControl(control);
    return Focus(surface, target);
}

std::string PressKey(std::uintptr_t window, int control, Key key) {
    QWidget* surface = SurfaceOf(window);
    if (control < 0) {
        if (std::string error = Activate(surface); !error.empty()) return error;
        if (QWidget* focus = surface->focusWidget()) focus->clearFocus();
    } else {
        QWidget* target = ControlOf(surface, control);
        if (!target) return NoControl(control);
        if (!target->isEnabled()) return {};
        if (std::string error = Focus(surface, target); !error.empty()) return error;
    }
    SendKey(surface->windowHandle(), KeystrokeFor(key));
    return {};
}

std::string Click(std::uintptr_t window, int control) {
    QWidget* surface = SurfaceOf(window);
    if (std::string error = Activate(surface); !error.empty()) return error;
    if (control < 0) {
        std::optional<QPoint> free = FreePoint(surface);
        if (!free) return "the controls cover the whole window";
        ClickAt(surface, *free);
        return {};
    }
    QWidget* target = ControlOf(surface, control);
    if (!target) return NoControl(control);
    ClickAt(target, ClickPoint(target));
    return {};
}

std::string ClickRow(std::uintptr_t window, int control, int row) {
    QWidget* surface = SurfaceOf(window);
    auto* view = qobject_cast<QTableView*>(ControlOf(surface, control));
    if (!view) return "control " + std::to_string(control) + " is no list view";
    if (std::string error = Activate(surface); !error.empty()) return error;
    QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);  // as the user scrolls to it
    ClickAt(view->viewport(), view->visualRect(index).center());
    return {};
}

namespace {

// Where no item of the list is, in its viewport's coordinates.
std::optional<QPoint> EmptyPointOf(QAbstractItemView& list) {
    QWidget* viewport = list.viewport();
    list.scrollToBottom();
    QAbstractItemModel* model = list.model();
    int rows = model->rowCount();
    int below = rows > 0 ? list.visualRect(model->index(rows - 1, 0)).bottom() + 1 : 0;
    QPoint point(viewport->width() / 2, (below + viewport->height()) / 2);
    if (below + 4 > viewport->height()) {
        // The rows fill the list: right of the last column, if there is room.
        auto* table = qobject_cast<QTableView*>(&list);
        if (!table || rows == 0) return std::nullopt;
        QRect top = list.visualRect(list.indexAt(QPoint(0, 0)));
        int right = table->horizontalHeader()->length() - table->horizontalHeader()->offset();
        if (right + 4 > viewport->width()) return std::nullopt;
        point = QPoint((right + viewport->width()) / 2, top.center().y());
    }
    if (list.indexAt(point).isValid()) return std::nullopt;
    return point;
}

}  // namespace

std::string ClickEmptyPart(std::uintptr_t window, int control) {
    QWidget* surface = SurfaceOf(window);
    auto* list = qobject_cast<QAbstractItemView*>(ControlOf(surface, control));
    if (!list) return "control " + std::to_string(control) + " is no list";
    if (std::string error = Activate(surface); !error.empty()) return error;
    std::optional<QPoint> point = EmptyPointOf(*list);
    if (!point) return "control " + std::to_string(control) + " has no empty part";
    ClickAt(list->viewport(), *point);
    return {};
}

std::string ChooseItem(std::uintptr_t window, int control, int index) {
    QWidget* surface = SurfaceOf(window);
    QWidget* target = ControlOf(surface, control);
    if (!target) return NoControl(control);
    if (std::string error = Activate(surface); !error.empty()) return error;
    if (auto* list = qobject_cast<QListWidget*>(target)) {
        QListWidgetItem* item = list->item(index);
        if (!item) return "no item " + std::to_string(index);
        list->scrollToItem(item);
        ClickAt(list->viewport(), list->visualItemRect(item).center());
        return {};
    }
    auto* combo = qobject_cast<QComboBox*>(target);
    if (!combo) return "control " + std::to_string(control) + " is no list";
    if (std::string error = Focus(surface, combo); !error.empty()) return error;
    // F4 drops the list down; the keys then move in the list and Enter takes the item.
    QWindow* keyboard = surface->windowHandle();
    SendKey(keyboard, {Qt::Key_F4, {}});
    if (!combo->view()->isVisible()) return "the drop-down list did not open";
    SendKey(keyboard, {Qt::Key_Home, {}});
    for (int i = 0; i < index; ++i) SendKey(keyboard, {Qt::Key_Down, {}});
    SendKey(keyboard, {Qt::Key_Return, QStringLiteral("\r")});
    return {};
}

std::string PressSpin(std::uintptr_t window, int control, int direction) {
    QWidget* surface = SurfaceOf(window);
    QWidget* spin = ControlOf(surface, control);
    if (!spin) return NoControl(control);
    if (std::string error = Activate(surface); !error.empty()) return error;
    for (auto* button : spin->findChildren<QToolButton*>()) {
        if (button->property(SpinEdit::kDirectionProperty).toInt() == direction) {
            ClickAt(button, button->rect().center());
            return {};
        }
    }
    return "control " + std::to_string(control) + " has no spinner button " +
           std::to_string(direction);
}

void SetClipboardText(const std::string& gbk) {
    QGuiApplication::clipboard()->setText(ToQString(gbk));
}

void SetClipboardUtf8(const std::string& utf8) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
}

int FocusedControl(std::uintptr_t window) {
    QWidget* surface = SurfaceOf(window);
    for (QWidget* w = QApplication::focusWidget(); w && w != surface; w = w->parentWidget()) {
        int index = ControlIndexOf(w);
        if (index >= 0) return index;
    }
    return -1;
}

WindowFrameSeen Frame(std::uintptr_t window) {
    QWidget* surface = SurfaceOf(window);
    const Qt::WindowFlags flags = surface->windowFlags();
    WindowFrameSeen seen;
    seen.caption = FromQString(surface->windowTitle());
    seen.width = surface->width();
    seen.height = surface->height();
    seen.resizable = surface->minimumSize() != surface->maximumSize();
    seen.maximiseButton = flags.testFlag(Qt::WindowMaximizeButtonHint);
    seen.minimiseButton = flags.testFlag(Qt::WindowMinimizeButtonHint);
    seen.closeButton = flags.testFlag(Qt::WindowCloseButtonHint);
    // Tool windows, popups and dialogs with a parent stay out of the taskbar.
    seen.inTaskbar = surface->windowType() == Qt::Window && !surface->parentWidget() &&
                     !flags.testFlag(Qt::X11BypassWindowManagerHint);
    seen.hasIcon = !surface->windowIcon().isNull();
    return seen;
}

namespace {

struct PendingAnswer {
    int buttonId = 0;
    int delayMs = 0;
    std::function<void(const ShownMessageBox&)> seen;
};

std::optional<PendingAnswer>& Pending() {
    static std::optional<PendingAnswer> pending;
    return pending;
}

void Answer(QMessageBox* box, int buttonId) {
    if (buttonId == 0) {
        SendKey(box->windowHandle(), KeystrokeFor(Key::Escape));
        return;
    }
    for (QAbstractButton* button : box->buttons()) {
        if (button->property(kMessageBoxButtonProperty).toInt() == buttonId) {
            ClickAt(button, button->rect().center());
            return;
        }
    }
    qWarning("the message box has no button %d; answering with Esc", buttonId);
    SendKey(box->windowHandle(), KeystrokeFor(Key::Escape));
}

// The boxes block no window, so they are found among the visible top-level windows.
QMessageBox* OpenMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible()) return box;
    }
    return nullptr;
}

void WatchForMessageBox(QTimer& watch) {
    QMessageBox* box = OpenMessageBox();
    if (!Pending() || !box) return;
    watch.stop();
    PendingAnswer answer = std::move(*Pending());
    Pending().reset();
    if (answer.seen) {
        answer.seen({FromQString(box->text()), FromQString(box->windowTitle()),
                     static_cast<int>(box->buttons().size()), box->icon() == QMessageBox::Warning});
    }
    QPointer<QMessageBox> target(box);
    QTimer::singleShot(answer.delayMs, box, [target, id = answer.buttonId] {
        if (target) Answer(target, id);
    });
}

}  // namespace

void AnswerNextMessageBox(int buttonId, int delayMs,
                          std::function<void(const ShownMessageBox&)> seen) {
    static QPointer<QTimer> watch;
    if (!watch) {
        auto timer = std::make_unique<QTimer>(QCoreApplication::instance());
        timer->setInterval(5);
        QTimer* raw = timer.get();
        QObject::connect(raw, &QTimer::timeout, raw, [raw] { WatchForMessageBox(*raw); });
        watch = timer.release();  // owned by the application object
    }
    Pending() = PendingAnswer{buttonId, delayMs, std::move(seen)};
    watch->start();
}

}  // namespace tk::qt::user
