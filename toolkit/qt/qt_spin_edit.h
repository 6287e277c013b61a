#pragma once
// An edit box with up and down spinner buttons. The buttons change nothing themselves: each
// press (and each auto-repeat while held) reports Spin +1 or -1.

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

private:
    CharEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace tk::qt
