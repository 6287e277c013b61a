#pragma once
// The top-level widget of a window: its client area, background picture, and the window's
// own reactions (press on the surface, Esc, the close box).

#include <QWidget>

#include "toolkit/layout.h"
#include "toolkit/qt/qt_router.h"

namespace tk::qt {

class Surface final : public QWidget {
public:
    Surface(RouterPtr router, const WindowLayout& layout);

    // Where the layout's client coordinates start: inside the edge of a borderless dialog.
    QPoint ClientOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    RouterPtr router_;
    Picture background_;
    WindowFrame frame_;
    bool escCloses_;
};

}  // namespace tk::qt
