#pragma once
// The small controls: flat picture buttons, and labels that report a left-button press
// (link labels and picture boxes).

#include <QAbstractButton>
#include <QLabel>

#include "toolkit/layout.h"
#include "toolkit/qt/qt_router.h"

namespace tk::qt {

// A borderless button that shows a raised edge under the mouse and a sunken one while held.
class FlatButton final : public QAbstractButton {
public:
    FlatButton(Picture picture, QWidget* parent);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Picture picture_;
};

class PressLabel final : public QLabel {
public:
    PressLabel(RouterPtr router, int control, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    RouterPtr router_;
    int control_;
};

// A static label; a rule label is drawn as a line filling its rectangle.
class PlainLabel final : public QLabel {
public:
    PlainLabel(bool rule, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool rule_;
};

}  // namespace tk::qt
