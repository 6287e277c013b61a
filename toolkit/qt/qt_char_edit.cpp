#include "toolkit/qt/qt_char_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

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
        int original = code;
        if (!router_->CharInput(control_, code)) {
            changed = true;
            continue;
        }
        if (code != original || !representable) {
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
            QLineEdit::keyPressEvent(event);
        } else if (!text.isEmpty()) {
            QKeyEvent replacement = ReplacementKey(text);
            QLineEdit::keyPressEvent(&replacement);
        }
    }
    // A typed character belongs to the box: Enter, and Esc when the box wants it, go no
    // further.
    event->accept();
}

void CharEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    bool changed = false;
    QString text = Filter(event->commitString(), changed);
    if (!router_->Attached()) {
        event->accept();
        return;
    }
    if (!changed) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent replacement(event->preeditString(), event->attributes());
    replacement.setCommitString(text, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&replacement);
}

}  // namespace tk::qt
