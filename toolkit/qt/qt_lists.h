#pragma once
// The list box and the report-style list view, reporting only what the user does.

#include <QListWidget>
#include <QTableWidget>

#include "toolkit/layout.h"
#include "toolkit/qt/qt_router.h"

namespace tk::qt {

// Single selection. A mouse choice reports ItemSelected once, when the button goes up (also
// for the item already selected); a keyboard move reports it when the selection changes. A
// press where no item is only takes the focus: the selection stays and nothing is reported,
// as with the Win32 list box.
class ListBoxWidget final : public QListWidget {
public:
    ListBoxWidget(RouterPtr router, int control, QWidget* parent);

    int Selected() const;
    void Select(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool OnNoItem(const QMouseEvent& event) const;

    RouterPtr router_;
    int control_;
    bool mouseDown_ = false;
};

// Whole-row single selection with a header and grid lines; the selection stays visible
// without the focus. Reports RowFocused when the user moves the current row, once the row is
// also selected (a press moves the current row before it selects), and Clicked when the left
// button goes up. A press where no row is drops the selection and keeps the current row.
class ReportView final : public QTableWidget {
public:
    ReportView(RouterPtr router, int control, const ControlLayout& layout, QWidget* parent);

    int Selected() const;
    void Select(int row);

protected:
    // Home and End go to the first and last row; Left and Right move no focus.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ReportRowOnceSelected();

    RouterPtr router_;
    int control_;
    int movedToRow_ = -1;  // the current row's move, not yet reported
};

}  // namespace tk::qt
