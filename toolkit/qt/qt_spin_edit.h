#pragma once
// An edit box with up and down spinner buttons. The buttons change nothing themselves: each
// press (and each auto-repeat while held) reports Spin +1 or -1, and so does each press of
// the Up or Down key in the box.

#include <QFrame>
#include <QToolButton>

#include "toolkit/qt/qt_char_edit.h"

namespace tk::qt {

class SpinEdit final : public QFrame {
public:
    // The buttons carry this property (+1 up, -1 down) so tests can find them.
    static constexpr const char* kDirectionProperty = "tkSpinDirection";

    SpinEdit(const RouterPtr& router, int control, QWidget* parent);
    CharEdit* Edit() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RouterPtr router_;
    int control_;
    CharEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace tk::qt
