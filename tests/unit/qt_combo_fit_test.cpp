// The Qt build's drop-down lists show every item whole, at the size the window layout gives
// them: the room the style leaves for the text, between the frame and the arrow, holds the
// widest item in the controls' font, and the arrow is still there to be seen and clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "common/main_window_layout.h"
#include "toolkit/backend.h"
#include "toolkit/window.h"

namespace {

// QCommonStyle draws the chosen item one pixel inside the edit field on either side.
constexpr int kLabelInset = 2;
// Narrower than this, the arrow no longer reads as one.
constexpr int kSmallestArrow = 10;

QStyleOptionComboBox OptionShowing(const QComboBox& combo, const QString& text) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = false;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    option.currentText = text;
    return option;
}

TEST(QtDropDownList, TheWidestItemFitsBetweenTheFrameAndTheArrow) {
    char name[] = "qt_combo_fit_test";
    char* argv[] = {name, nullptr};
    auto backend = tk::CreateBackend(1, argv);
    tk::Window window(*backend, MainWindowLayout());

    int combos = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* combo = qobject_cast<QComboBox*>(widget);
        if (!combo) continue;
        ++combos;
        SCOPED_TRACE(combo->width());
        ASSERT_GT(combo->count(), 0);
        QStyle* style = combo->style();
        for (int i = 0; i < combo->count(); ++i) {
            const QString item = combo->itemText(i);
            SCOPED_TRACE(item.toStdString());
            const QStyleOptionComboBox option = OptionShowing(*combo, item);
            const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, combo);
            const QRect arrow = style->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxArrow, combo);
            const int needed = combo->fontMetrics().horizontalAdvance(item);
            EXPECT_LE(needed, field.width() - kLabelInset)
                << "text " << needed << " px, room " << field.width() - kLabelInset << " px";
            EXPECT_GE(arrow.width(), kSmallestArrow);
            EXPECT_LE(field.right(), arrow.left()) << "the text stays left of the arrow";
            EXPECT_GE(arrow.right(), combo->width() - 3) << "the arrow at the right edge";
            EXPECT_EQ(
                style->hitTestComplexControl(QStyle::CC_ComboBox, &option, arrow.center(), combo),
                QStyle::SC_ComboBoxArrow);
        }
    }
    EXPECT_GE(combos, 1) << "the main window's interval mode box";
}

}  // namespace
