#include "toolkit/qt/qt_static_widgets.h"

#include <qdrawutil.h>

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "toolkit/qt/qt_pictures.h"

namespace tk::qt {

// ---- Flat picture button ----

FlatButton::FlatButton(Picture picture, QWidget* parent)
    : QAbstractButton(parent), picture_(picture) {
    setFocusPolicy(Qt::StrongFocus);
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect();
    if (isDown()) {
        qDrawShadePanel(&painter, area, palette(), true, 1);
    } else if (underMouse() && isEnabled()) {
        qDrawShadePanel(&painter, area, palette(), false, 1);
    }
    QRect content = area.adjusted(1, 1, -1, -1);
    if (isDown()) content.translate(1, 1);
    if (picture_ != Picture::None) {
        QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        PictureIcon(picture_).paint(&painter, content, Qt::AlignCenter, mode);
    } else {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::ButtonText));
        painter.drawText(area.translated(isDown() ? 1 : 0, isDown() ? 1 : 0), Qt::AlignCenter,
                         text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = content;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void FlatButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void FlatButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

// ---- Labels ----

PressLabel::PressLabel(RouterPtr router, int control, QWidget* parent)
    : QLabel(parent), router_(std::move(router)), control_(control) {}

void PressLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) router_->Report(control_, UserEvent::MousePressed);
    event->accept();
}

PlainLabel::PlainLabel(bool rule, QWidget* parent) : QLabel(parent), rule_(rule) {
    // A click on a label is nobody's business, not even the window's.
    setAttribute(Qt::WA_NoMousePropagation);
}

void PlainLabel::paintEvent(QPaintEvent* event) {
    if (!rule_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
}

}  // namespace tk::qt
