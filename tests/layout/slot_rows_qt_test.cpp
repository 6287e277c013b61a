// The Linux build's slot list, read back from the real Qt widgets on an X display: all ten
// rows lie inside the list's viewport, as tall as the characters at least, and neither
// scroll bar is shown.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "common/main_window_layout.h"
#include "toolkit/backend.h"
#include "toolkit/qt/qt_window.h"
#include "toolkit/window.h"

namespace {

int argcSeen = 0;
char** argvSeen = nullptr;

constexpr int kSlotRows = 10;
constexpr int kCharacterPixels = 12;

QTableView* SlotList(const tk::Window& window) {
    auto* surface = reinterpret_cast<QWidget*>(window.NativeHandle());
    const int index = window.Layout().IndexOf("列表框秘籍列表");
    for (QWidget* child : surface->findChildren<QWidget*>()) {
        QVariant control = child->property(tk::qt::kControlProperty);
        if (control.isValid() && control.toInt() == index) return qobject_cast<QTableView*>(child);
    }
    return nullptr;
}

TEST(SlotList, AllTenRowsShowWithoutScrollBars) {
    std::unique_ptr<tk::Backend> backend = tk::CreateBackend(argcSeen, argvSeen);
    tk::Window window(*backend, MainWindowLayout());
    backend->ProcessPendingEvents();
    QTableView* view = SlotList(window);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), kSlotRows);

    const QRect viewport = view->viewport()->rect();
    const QRect last = view->visualRect(view->model()->index(kSlotRows - 1, 0));
    std::printf(
        "slot list: viewport %dx%d under a %d-pixel header, rows %d px, last row %d to %d\n",
        viewport.width(), viewport.height(), view->horizontalHeader()->height(), last.height(),
        last.top(), last.bottom());
    for (int row = 0; row < kSlotRows; ++row) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        EXPECT_TRUE(viewport.contains(cell)) << "row " << row << " is not wholly shown";
    }
    EXPECT_GE(last.height(), kCharacterPixels) << "rows lower than the characters";
    EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << "a vertical scroll bar is shown";
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << "a horizontal scroll bar is shown";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    argcSeen = argc;
    argvSeen = argv;
    return RUN_ALL_TESTS();
}
