#pragma once
// A single-line edit box whose typed characters pass the window's character handler before
// the box acts on them: the handler sees control characters too, may drop a character or
// replace it.

#include <QLineEdit>

#include "toolkit/qt/qt_router.h"

namespace tk::qt {

class CharEdit final : public QLineEdit {
public:
    CharEdit(RouterPtr router, int control, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Runs each character of `typed` through the handler and returns what the box gets;
    // `changed` tells whether that differs from `typed`.
    QString Filter(const QString& typed, bool& changed);

    RouterPtr router_;
    int control_;
};

}  // namespace tk::qt
