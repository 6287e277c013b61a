#include "toolkit/qt/qt_window_drag.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

namespace tk::qt {

namespace {

// A move of our own: every pointer event of the application goes to the window while the
// button is held (X keeps the pointer grabbed for us from the press on), and each motion
// puts the window where the pointer, at its first offset, says. A child of the window, so
// it ends with it.
class OwnDrag final : public QObject {
public:
    explicit OwnDrag(QWidget& window)
        : QObject(&window), window_(window), offset_(QCursor::pos() - window.pos()) {
        qApp->installEventFilter(this);
        window_.grabMouse();
    }

    ~OwnDrag() override {
        qApp->removeEventFilter(this);
        window_.releaseMouse();
    }

    OwnDrag(const OwnDrag&) = delete;
    OwnDrag& operator=(const OwnDrag&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                window_.move(mouse->globalPosition().toPoint() - offset_);
                return true;
            }
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return true;
                deleteLater();  // not from inside the event it is handling
                qApp->removeEventFilter(this);
                window_.releaseMouse();
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return true;  // nothing else takes the mouse while the window is carried
            default:
                return false;
        }
    }

private:
    QWidget& window_;
    QPoint offset_;  // of the pointer from the window's top-left corner
};

}  // namespace

void MoveWithMouse(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (handle && handle->startSystemMove()) return;
    // The button is already up: there is nothing to follow.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    new OwnDrag(window);  // owned by the window; deletes itself on release
}

}  // namespace tk::qt
