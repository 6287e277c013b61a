#pragma once
// Drop-down lists as narrow as the window layouts make them (47 pixels for items of two
// characters): the style's own look, with its arrow part narrowed so that the chosen item has
// the room the Windows control gives it.

#include <QProxyStyle>

class QComboBox;

namespace tk::qt {

class CompactComboStyle final : public QProxyStyle {
public:
    // Wraps a fresh instance of the application's style (a style draws through its proxy only
    // when the proxy owns it).
    CompactComboStyle();

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

private:
    // How much narrower the arrow part is than the style would draw it.
    int Saving(const QStyleOptionComplex* option, const QWidget* widget) const;
};

// Gives the box a style of its own, which it keeps until it goes.
void UseCompactComboStyle(QComboBox& combo);

}  // namespace tk::qt
