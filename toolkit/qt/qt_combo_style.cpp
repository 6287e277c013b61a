#include "toolkit/qt/qt_combo_style.h"

#include <QApplication>
#include <QComboBox>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace tk::qt {

namespace {

// Wide enough for the arrow a style draws, a little narrower than a Windows drop-down
// button (17 pixels).
constexpr int kArrowWidth = 14;

QStyle* FreshApplicationStyle() {
    QStyle* style = QStyleFactory::create(QApplication::style()->name());
    return style ? style : QStyleFactory::create(QStringLiteral("Fusion"));
}

}  // namespace

CompactComboStyle::CompactComboStyle() : QProxyStyle(FreshApplicationStyle()) {}

int CompactComboStyle::Saving(const QStyleOptionComplex* option, const QWidget* widget) const {
    const QRect arrow = QProxyStyle::subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
    return std::max(0, arrow.width() - kArrowWidth);
}

QRect CompactComboStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                        SubControl subControl, const QWidget* widget) const {
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (control != CC_ComboBox) return rect;
    const int saving = Saving(option, widget);
    const bool leftToRight = option->direction != Qt::RightToLeft;
    if (subControl == SC_ComboBoxArrow) {
        if (leftToRight) {
            rect.setLeft(rect.left() + saving);
        } else {
            rect.setRight(rect.right() - saving);
        }
    } else if (subControl == SC_ComboBoxEditField) {
        if (leftToRight) {
            rect.setRight(rect.right() + saving);
        } else {
            rect.setLeft(rect.left() - saving);
        }
    }
    return rect;
}

QSize CompactComboStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                          const QSize& size, const QWidget* widget) const {
    QSize needed = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (type == CT_ComboBox && combo) needed.rwidth() -= Saving(combo, widget);
    return needed;
}

void UseCompactComboStyle(QComboBox& combo) {
    auto* style = new CompactComboStyle;
    style->setParent(&combo);  // goes with the box
    combo.setStyle(style);
}

}  // namespace tk::qt
