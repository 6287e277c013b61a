#include "toolkit/qt/qt_char_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>

#include "toolkit/qt/qt_text.h"

namespace tk::qt {

namespace {

// The characters a key press types; empty for keys that type nothing (cursor keys, Delete)
// and for Tab, which moves the focus instead.
QString TypedText(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return {};
        default:
            break;
    }
    Qt::KeyboardModifiers mods = event.modifiers();
    bool ctrl = mods & Qt::ControlModifier;
    bool alt = mods & Qt::AltModifier;
    if (alt && !ctrl) return {};  // menu accelerators type nothing
    QString text = event.text();
    // Some input paths report Ctrl+letter with the plain letter; what it types is the
    // control code, as under Windows.
    if (ctrl && !alt && text.size() == 1 && text[0].unicode() < 128 && text[0].isLetter()) {
        return QString(QChar(text[0].toUpper().unicode() - 'A' + 1));
    }
    text.remove(QChar(0x7F));
    return text;
}

// The key press that types `text` when the handler replaced the character.
QKeyEvent ReplacementKey(const QString& text) {
    if (text.size() == 1 && text[0].unicode() < 32) {
        int code = text[0].unicode();
        switch (code) {
            case 8:
                return {QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, text};
            case 9:
                return {QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, text};
            case 13:
                return {QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, text};
            case 27:
                return {QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, text};
            default:
                if (code >= 1 && code <= 26) {
                    return {QEvent::KeyPress, Qt::Key_A + code - 1, Qt::ControlModifier, text};
                }
                return {QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString()};
        }
    }
    QString printable = text;
    printable.removeIf([](QChar c) { return c.unicode() < 32; });
    return {QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, printable};
}

// Printable characters, or Backspace alone: what typing puts in or takes out. Control
// characters such as Ctrl+V do something else.
bool IsTyping(const QString& text) {
    if (text == QStringLiteral("\b")) return true;
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 0x7F) return false;
    }
    return !text.isEmpty();
}

}  // namespace

CharEdit::CharEdit(RouterPtr router, int control, QWidget* parent)
    : QLineEdit(parent), router_(std::move(router)), control_(control) {
    setMaxLength(0x7FFFFFFE);  // no length limit of its own
}

QString CharEdit::Filter(const QString& typed, bool& changed) {
    changed = false;
    QString result;
    for (char32_t codePoint : typed.toUcs4()) {
        bool representable = true;
        int code = CharCode(codePoint, &representable);
        if (!representable) code = kCharNotGbk;
        int original = code;
        if (!router_->CharInput(control_, code)) {
            changed = true;
            continue;
        }
        if (code != original) {
            changed = true;
            result += CodeText(code);
        } else {
            result += QString::fromUcs4(&codePoint, 1);
        }
    }
    return result;
}

void CharEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !router_->WantsEscape(control_)) {
        event->ignore();  // up to the window, which closes
        return;
    }
    QString typed = TypedText(*event);
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    bool changed = false;
    QString text = Filter(typed, changed);
    // A handler may have closed the window meanwhile: then the box takes nothing more.
    if (router_->Attached()) {
        if (!changed) {
            Act(event, IsTyping(text));
        } else if (!text.isEmpty()) {
            QKeyEvent replacement = ReplacementKey(text);
            Act(&replacement, IsTyping(text));
        }
    }
    // A typed character belongs to the box: Enter, and Esc when the box wants it, go no
    // further.
    event->accept();
}

void CharEdit::SetWarning(const QString& tip) {
    setToolTip(tip);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, tip.isEmpty()
                                         ? QApplication::palette(this).color(QPalette::Base)
                                         : QColor(QRgb(kWarningTint)));
    setPalette(colours);
}

void CharEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The box's own menu takes the focus for a moment only: that is no leaving.
    if (event->reason() != Qt::PopupFocusReason) router_->Report(control_, UserEvent::FocusLost);
}

void CharEdit::Act(QKeyEvent* event, bool typing) {
    // A handler run by the change may type into the box again (while a warning is open).
    bool outer = typing_;
    typing_ = typing;
    QLineEdit::keyPressEvent(event);
    typing_ = outer;
}

}  // namespace tk::qt
