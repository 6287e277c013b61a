#include "toolkit/qt/qt_spin_edit.h"

#include <QKeyEvent>

#include "toolkit/qt/qt_child.h"

namespace tk::qt {

namespace {

constexpr int kButtonWidth = 13;

QToolButton* MakeSpinButton(QWidget* parent, Qt::ArrowType arrow, int direction,
                            const RouterPtr& router, int control) {
    auto* button = MakeChild<QToolButton>(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setProperty(SpinEdit::kDirectionProperty, direction);
    // `pressed` comes at the press and again at every auto-repeat step, as a spinner reports.
    QObject::connect(button, &QToolButton::pressed, button, [router, control, direction] {
        router->Report(control, UserEvent::Spin, direction);
    });
    return button;
}

}  // namespace

SpinEdit::SpinEdit(const RouterPtr& router, int control, QWidget* parent)
    : QFrame(parent),
      router_(router),
      control_(control),
      edit_(MakeChild<CharEdit>(this, router, control)),
      up_(MakeSpinButton(this, Qt::UpArrow, +1, router, control)),
      down_(MakeSpinButton(this, Qt::DownArrow, -1, router, control)) {
    // One sunken frame around text and buttons leaves the narrow box room for its digits.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    edit_->setFrame(false);
    setFocusProxy(edit_);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    edit_->installEventFilter(this);
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        // The arrow keys work the buttons (auto-repeat included), as a spinner's buddy does.
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            router_->Report(control_, UserEvent::Spin, key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    QRect inner = contentsRect();
    int buttonsX = inner.right() + 1 - kButtonWidth;
    int upHeight = inner.height() / 2;
    edit_->setGeometry(inner.left(), inner.top(), buttonsX - inner.left(), inner.height());
    up_->setGeometry(buttonsX, inner.top(), kButtonWidth, upHeight);
    down_->setGeometry(buttonsX, inner.top() + upHeight, kButtonWidth, inner.height() - upHeight);
}

}  // namespace tk::qt
