#include "toolkit/qt/qt_lists.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <utility>

#include "toolkit/qt/qt_text.h"

namespace tk::qt {

namespace {

// The highlight looks the same whether or not the control has the focus.
void KeepSelectionVisible(QWidget& widget) {
    QPalette palette = widget.palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    widget.setPalette(palette);
}

int FirstSelectedRow(const QItemSelectionModel* model) {
    if (!model) return -1;
    const QModelIndexList rows = model->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace

// ---- List box ----

ListBoxWidget::ListBoxWidget(RouterPtr router, int control, QWidget* parent)
    : QListWidget(parent), router_(std::move(router)), control_(control) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    KeepSelectionVisible(*this);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!mouseDown_ && Selected() >= 0) router_->Report(control_, UserEvent::ItemSelected);
    });
}

int ListBoxWidget::Selected() const {
    return FirstSelectedRow(selectionModel());
}

void ListBoxWidget::Select(int index) {
    EventRouter::Quiet quiet(*router_);
    if (index < 0) {
        clearSelection();
        setCurrentItem(nullptr);
    } else {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
}

bool ListBoxWidget::OnNoItem(const QMouseEvent& event) const {
    return !indexAt(event.position().toPoint()).isValid();
}

void ListBoxWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Qt would clear the selection here; the press has given the list the focus already.
        if (OnNoItem(*event)) return;
        mouseDown_ = true;
    }
    QListWidget::mousePressEvent(event);
}

void ListBoxWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (OnNoItem(*event)) return;
        mouseDown_ = true;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void ListBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !mouseDown_) return;
    mouseDown_ = false;
    if (count() > 0) router_->Report(control_, UserEvent::ItemSelected);
}

// ---- List view ----

ReportView::ReportView(RouterPtr router, int control, const ControlLayout& layout, QWidget* parent)
    : QTableWidget(layout.rows, static_cast<int>(layout.columns.size()), parent),
      router_(std::move(router)),
      control_(control) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);  // Tab moves on to the next control
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    KeepSelectionVisible(*this);
    setFont(ControlFont(layout.font));

    // Rows as tall as the 12-pixel characters plus a little air, so that all ten rows of
    // the slot list fit its 168 pixels with the header, as with the Windows system font.
    int rowHeight = QFontInfo(font()).pixelSize() + 2;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1);
    header->setFixedHeight(rowHeight + 4);
    for (int c = 0; c < columnCount(); ++c) {
        const ListColumn& column = layout.columns[c];
        auto title = std::make_unique<QTableWidgetItem>(ToQString(column.title));
        setHorizontalHeaderItem(c, title.release());  // the table owns its items
        setColumnWidth(c, column.width);
    }
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            auto item = std::make_unique<QTableWidgetItem>(c == 0 ? QString::number(r) : QString());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            setItem(r, c, item.release());  // the table owns its items
        }
    }
    // The cursor keys select the row and then make it current; a mouse press makes it current
    // and then selects it. Either way the handler runs once the row is selected.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                movedToRow_ = current.isValid() ? current.row() : -1;
                ReportRowOnceSelected();
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ReportRowOnceSelected(); });
}

void ReportView::ReportRowOnceSelected() {
    if (movedToRow_ < 0 || Selected() != movedToRow_) return;
    router_->Report(control_, UserEvent::RowFocused, std::exchange(movedToRow_, -1));
}

int ReportView::Selected() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ReportView::Select(int row) {
    EventRouter::Quiet quiet(*router_);
    if (row < 0) {
        clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        selectionModel()->setCurrentIndex(
            model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

QModelIndex ReportView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex current = currentIndex();
    int column = current.isValid() ? current.column() : 0;
    switch (action) {
        case MoveHome:
            return model()->index(0, column);
        case MoveEnd:
            return model()->index(rowCount() - 1, column);
        case MoveLeft:
        case MoveRight:
            return current;
        default:
            return QTableWidget::moveCursor(action, modifiers);
    }
}

void ReportView::focusInEvent(QFocusEvent* event) {
    // Gaining the focus makes a current row up if there is none; that is not the user's move.
    EventRouter::Quiet quiet(*router_);
    QTableWidget::focusInEvent(event);
    movedToRow_ = -1;
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) router_->Report(control_, UserEvent::Clicked);
}

}  // namespace tk::qt
