#pragma once
// A single-line edit box whose typed characters pass the window's character handler before
// the box acts on them: the handler sees control characters too, may drop a character or
// replace it. Text that arrives any other way (paste, drop, an input method's commit) goes in
// unfiltered; the window's insert rule looks at it once it is in.

#include <QLineEdit>

#include "toolkit/qt/qt_router.h"

namespace tk::qt {

class CharEdit final : public QLineEdit {
public:
    CharEdit(RouterPtr router, int control, QWidget* parent);
    // While the box acts on a typed character that passed the handler (a printable one or
    // Backspace), its change is typing; every other change is not.
    bool Typing() const { return typing_; }
    // Tints the box and gives it the tooltip; an empty tip takes both away.
    void SetWarning(const QString& tip);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Runs each character of `typed` through the handler and returns what the box gets;
    // `changed` tells whether that differs from `typed`.
    QString Filter(const QString& typed, bool& changed);

    // Lets the box act on a key press; `typing` says whether its change is typing.
    void Act(QKeyEvent* event, bool typing);

    RouterPtr router_;
    int control_;
    bool typing_ = false;
};

}  // namespace tk::qt
