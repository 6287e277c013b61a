#include "toolkit/qt/qt_surface.h"

#include <qdrawutil.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "toolkit/qt/qt_pictures.h"
#include "toolkit/qt/qt_text.h"

namespace tk::qt {

namespace {

// Around the client area of a borderless dialog, as on Windows: a raised dialog frame of
// three pixels, then a sunken edge of two.
constexpr int kDialogFrame = 3;
constexpr int kClientEdge = 2;

Qt::WindowFlags FlagsFor(WindowFrame frame) {
    if (frame == WindowFrame::BorderlessDialog) return Qt::Window | Qt::FramelessWindowHint;
    // Caption, system menu, minimise and close; no maximise button.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

}  // namespace

Surface::Surface(RouterPtr router, const WindowLayout& layout)
    : QWidget(nullptr, FlagsFor(layout.frame)),
      router_(std::move(router)),
      background_(layout.background),
      frame_(layout.frame),
      escCloses_(layout.escCloses) {
    setWindowTitle(ToQString(layout.caption));
    QPoint origin = ClientOrigin();
    setFixedSize(layout.clientWidth + 2 * origin.x(), layout.clientHeight + 2 * origin.y());
    setFont(ControlFont(FontStyle::Normal));
    if (layout.whiteBackground) {
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        setPalette(white);
        setAutoFillBackground(true);
    }
    if (layout.icon != Picture::None) setWindowIcon(PictureIcon(layout.icon));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

QPoint Surface::ClientOrigin() const {
    constexpr int kEdge = kDialogFrame + kClientEdge;
    return frame_ == WindowFrame::BorderlessDialog ? QPoint(kEdge, kEdge) : QPoint(0, 0);
}

void Surface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_ != Picture::None) painter.drawImage(ClientOrigin(), PictureImage(background_));
    if (frame_ == WindowFrame::BorderlessDialog) {
        QRect outer = rect();
        qDrawWinPanel(&painter, outer, palette(), false);
        painter.setPen(palette().color(QPalette::Button));
        painter.drawRect(outer.adjusted(2, 2, -3, -3));  // the frame's flat inner line
        QRect inner = outer.adjusted(kDialogFrame, kDialogFrame, -kDialogFrame, -kDialogFrame);
        qDrawWinPanel(&painter, inner, palette(), true);
    }
}

void Surface::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A press beside the controls takes the keyboard from them: Esc then closes.
        setFocus(Qt::MouseFocusReason);
        router_->Report(-1, UserEvent::MousePressed);
    }
    event->accept();
}

void Surface::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && escCloses_) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Surface::closeEvent(QCloseEvent* event) {
    // The window decides itself how it goes (hidden at once, deleted later).
    event->ignore();
    router_->Close();
}

}  // namespace tk::qt
