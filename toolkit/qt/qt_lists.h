#pragma once
// The list box and the report-style list view, reporting only what the user does.

#include <QListWidget>
#include <QTableWidget>

#include "toolkit/layout.h"
#include "toolkit/qt/qt_router.h"

namespace tk::qt {

// Single selection. A mouse choice reports ItemSelected once, when the button goes up (also
// for the item already selected); a keyboard move reports it when the selection changes.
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
    RouterPtr router_;
    int control_;
    bool mouseDown_ = false;
};

// Whole-row single selection with a header and grid lines; the selection stays visible
// without the focus. Reports RowFocused when the user moves the current row and Clicked when
// the left button goes up.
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
    RouterPtr router_;
    int control_;
};

}  // namespace tk::qt
