// The Linux build's standard Qt texts in Chinese: a real right click, sent through the X
// server by xdotool, opens the code box's own menu, and its items read in Chinese.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "common/main_window_layout.h"
#include "toolkit/backend.h"
#include "toolkit/qt/qt_window.h"
#include "toolkit/window.h"

namespace {

constexpr int kWaitMs = 10000;

QLineEdit* EditBox(const tk::Window& window, const std::string& name) {
    auto* surface = reinterpret_cast<QWidget*>(window.NativeHandle());
    const int index = window.Layout().IndexOf(name);
    for (QLineEdit* edit : surface->findChildren<QLineEdit*>()) {
        QVariant control = edit->property(tk::qt::kControlProperty);
        if (control.isValid() && control.toInt() == index) return edit;
    }
    return nullptr;
}

// Runs the event loop until `done` holds or the wait is over.
template <typename Done>
bool ProcessUntil(tk::Backend& backend, Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kWaitMs) return false;
        backend.ProcessPendingEvents();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The menu's items as a player reads them: no mnemonic marks, no shortcut column.
QStringList ItemTexts(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    }
    return texts;
}

TEST(StandardTexts, TheCodeBoxMenuOpenedByARealRightClickReadsInChinese) {
    int argc = 0;
    std::unique_ptr<tk::Backend> backend = tk::CreateBackend(argc, nullptr);
    tk::Window window(*backend, MainWindowLayout());
    QLineEdit* box = EditBox(window, "编辑框秘籍");
    ASSERT_NE(box, nullptr);
    box->setEnabled(true);  // as once a slot row is chosen
    ASSERT_TRUE(ProcessUntil(*backend, [box] {
        return box->isVisible() && box->window()->windowHandle() &&
               box->window()->windowHandle()->isExposed();
    })) << "the window is not shown";

    const QPoint at = box->mapToGlobal(box->rect().center());
    QProcess click;
    click.start(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(ProcessUntil(*backend, [] {
        return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
    })) << "the right click opened no menu";
    click.waitForFinished(kWaitMs);

    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    const QStringList texts = ItemTexts(*menu);
    std::printf("the code box's menu: %s\n",
                texts.join(QStringLiteral(" | ")).toStdString().c_str());
    EXPECT_TRUE(texts.filter(QRegularExpression(QStringLiteral("^粘贴"))).size() == 1)
        << "no item reads 粘贴";
    EXPECT_TRUE(texts.filter(QRegularExpression(QStringLiteral("^(Paste|Copy|Cut|Undo)"))).empty())
        << "English items are left";
    menu->close();
}

}  // namespace
