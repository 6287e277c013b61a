#include "toolkit/qt/qt_message_box.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "toolkit/qt/qt_text.h"

namespace tk::qt {

namespace {

enum ButtonId { kOk = 1, kCancel, kAbort, kRetry, kIgnore, kYes, kNo, kTryAgain = 10, kContinue };

struct ButtonChoice {
    ButtonId id;
    const char16_t* text;  // the captions a Chinese system shows
    QMessageBox::ButtonRole role;
};

std::vector<ButtonChoice> ButtonsFor(unsigned style) {
    using R = QMessageBox::ButtonRole;
    const ButtonChoice ok{kOk, u"确定", R::AcceptRole}, cancel{kCancel, u"取消", R::RejectRole},
        abort{kAbort, u"中止(&A)", R::RejectRole}, retry{kRetry, u"重试(&R)", R::AcceptRole},
        ignore{kIgnore, u"忽略(&I)", R::AcceptRole}, yes{kYes, u"是(&Y)", R::YesRole},
        no{kNo, u"否(&N)", R::NoRole}, tryAgain{kTryAgain, u"重试(&T)", R::AcceptRole},
        cont{kContinue, u"继续(&C)", R::AcceptRole};
    switch (style & 0x0F) {
        case 1:
            return {ok, cancel};
        case 2:
            return {abort, retry, ignore};
        case 3:
            return {yes, no, cancel};
        case 4:
            return {yes, no};
        case 5:
            return {retry, cancel};
        case 6:
            return {cancel, tryAgain, cont};
        default:
            return {ok};
    }
}

QMessageBox::Icon IconFor(unsigned style) {
    switch (style & 0xF0) {
        case 0x10:
            return QMessageBox::Critical;
        case 0x20:
            return QMessageBox::Question;
        case 0x30:
            return QMessageBox::Warning;
        case 0x40:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Esc and the close box answer Cancel, or OK when OK is alone; other boxes ignore both.
class NoEscapeFilter final : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        }
        return false;
    }
};

}  // namespace

int ShowNativeMessageBox(const std::string& text, const std::string& caption, unsigned style,
                         const std::function<void(QWidget&)>& activate) {
    QMessageBox box;
    box.setWindowTitle(ToQString(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
    box.setIcon(IconFor(style));
    // As on Windows, a box without an owner blocks no window: the program's windows stay
    // usable while the calling handler waits for the answer.
    box.setWindowModality(Qt::NonModal);
    // System-modal and topmost boxes stay above every window; X11 has nothing stronger.
    constexpr unsigned kSystemModal = 0x1000, kTopmost = 0x40000;
    if (style & (kSystemModal | kTopmost)) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }

    std::vector<std::pair<QAbstractButton*, int>> buttons;
    QAbstractButton* escape = nullptr;
    const std::vector<ButtonChoice> choices = ButtonsFor(style);
    for (const ButtonChoice& design : choices) {
        QPushButton* button = box.addButton(QString::fromUtf16(design.text), design.role);
        button->setProperty(kMessageBoxButtonProperty, static_cast<int>(design.id));
        buttons.emplace_back(button, design.id);
        if (design.id == kCancel || choices.size() == 1) escape = button;
    }
    int defaultIndex = static_cast<int>((style >> 8) & 0x0F);
    if (defaultIndex < static_cast<int>(buttons.size())) {
        box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultIndex].first));
    }
    NoEscapeFilter noEscape;
    if (escape) {
        box.setEscapeButton(escape);
    } else {
        box.installEventFilter(&noEscape);
    }

    // exec() would make the box modal: wait in a loop of our own instead.
    QEventLoop waitForAnswer;
    QObject::connect(&box, &QDialog::finished, &waitForAnswer, &QEventLoop::quit);
    box.show();
    box.raise();
    if (activate) {
        activate(box);
    } else {
        box.activateWindow();
    }
    waitForAnswer.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, id] : buttons) {
        if (button == clicked) return id;
    }
    // Closed without a button (only possible when Esc is allowed).
    for (const auto& [button, id] : buttons) {
        if (button == escape) return id;
    }
    return kCancel;
}

}  // namespace tk::qt
