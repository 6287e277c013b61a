// Builds the real widgets of one control from its layout entry.
#include <QCheckBox>
#include <QComboBox>

#include "toolkit/qt/qt_child.h"
#include "toolkit/qt/qt_combo_style.h"
#include "toolkit/qt/qt_pictures.h"
#include "toolkit/qt/qt_spin_edit.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/qt/qt_window.h"

namespace tk::qt {

namespace {

Qt::Alignment Horizontal(TextAlign align) {
    switch (align) {
        case TextAlign::Center:
            return Qt::AlignHCenter;
        case TextAlign::Right:
            return Qt::AlignRight;
        case TextAlign::Left:
            break;
    }
    return Qt::AlignLeft;
}

void ConnectTextChanged(CharEdit* edit, const RouterPtr& router, int index) {
    // textEdited comes for the user's changes only (typing, paste, drop, an input method's
    // commit, cut, undo), not setText.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, router, index] {
        router->Report(index, UserEvent::TextChanged,
                       edit->Typing() ? kChangedByTyping : kChangedOtherwise);
    });
}

void MakeEdit(ControlWidgets& w, const ControlLayout& layout, int index, const RouterPtr& router,
              Surface& surface) {
    if (layout.kind == ControlKind::SpinEditBox) {
        auto* spin = MakeChild<SpinEdit>(&surface, router, index);
        w.outer = spin;
        w.edit = spin->Edit();
    } else {
        w.edit = MakeChild<CharEdit>(&surface, router, index);
        w.outer = w.edit;
    }
    w.edit->setFont(ControlFont(layout.font));
    w.edit->setAlignment(Horizontal(layout.align) | Qt::AlignVCenter);
    w.edit->setText(ToQString(layout.text));
    ConnectTextChanged(w.edit, router, index);
}

void MakeCheck(ControlWidgets& w, const ControlLayout& layout, int index, const RouterPtr& router,
               Surface& surface) {
    w.check = MakeChild<QCheckBox>(&surface, ToQString(layout.text));
    w.check->setChecked(layout.checked);
    // `clicked` comes from the user only, after the tick has flipped.
    QObject::connect(w.check, &QCheckBox::clicked, w.check,
                     [router, index] { router->Report(index, UserEvent::Clicked); });
    w.outer = w.check;
}

void MakeCombo(ControlWidgets& w, const ControlLayout& layout, int index, const RouterPtr& router,
               Surface& surface) {
    w.combo = MakeChild<QComboBox>(&surface);
    w.combo->setEditable(false);
    UseCompactComboStyle(*w.combo);  // the layout's boxes are narrower than the style's
    for (const std::string& item : layout.items) w.combo->addItem(ToQString(item));
    w.combo->setCurrentIndex(-1);  // a new drop-down list has nothing chosen
    // `activated` comes from the user's choice only, also when the same item is chosen again.
    QObject::connect(w.combo, &QComboBox::activated, w.combo,
                     [router, index] { router->Report(index, UserEvent::ItemSelected); });
    w.outer = w.combo;
}

void MakeListBox(ControlWidgets& w, const ControlLayout& layout, int index, const RouterPtr& router,
                 Surface& surface) {
    w.list = MakeChild<ListBoxWidget>(&surface, router, index);
    for (const std::string& item : layout.items) w.list->addItem(ToQString(item));
    w.outer = w.list;
}

void MakeLabel(ControlWidgets& w, const ControlLayout& layout, int index, const RouterPtr& router,
               Surface& surface) {
    if (layout.kind == ControlKind::Label) {
        w.label = MakeChild<PlainLabel>(&surface, layout.rule);
    } else {
        w.label = MakeChild<PressLabel>(&surface, router, index);
    }
    w.label->setTextFormat(Qt::PlainText);
    w.label->setText(ToQString(layout.text));
    w.label->setAlignment(Horizontal(layout.align) | Qt::AlignVCenter);
    if (layout.kind == ControlKind::LinkLabel) {
        QPalette palette = w.label->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        w.label->setPalette(palette);
        w.label->setCursor(Qt::PointingHandCursor);
    }
    if (layout.kind == ControlKind::PictureBox && layout.picture != Picture::None) {
        if (IsIconPicture(layout.picture)) {
            QSize size(layout.width, layout.height);
            w.label->setPixmap(PictureIcon(layout.picture).pixmap(size));
            w.label->setAlignment(Qt::AlignCenter);
        } else {
            w.label->setPixmap(QPixmap::fromImage(PictureImage(layout.picture)));
            w.label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
    }
    w.outer = w.label;
}

void MakeButton(ControlWidgets& w, const ControlLayout& layout, int index, const RouterPtr& router,
                Surface& surface) {
    w.button = MakeChild<FlatButton>(&surface, layout.picture);
    w.button->setText(ToQString(layout.text));
    QObject::connect(w.button, &QAbstractButton::clicked, w.button,
                     [router, index] { router->Report(index, UserEvent::Clicked); });
    w.outer = w.button;
}

}  // namespace

ControlWidgets BuildControl(const ControlLayout& layout, int index, const RouterPtr& router,
                            Surface& surface) {
    ControlWidgets w;
    switch (layout.kind) {
        case ControlKind::EditBox:
        case ControlKind::SpinEditBox:
            MakeEdit(w, layout, index, router, surface);
            break;
        case ControlKind::CheckBox:
            MakeCheck(w, layout, index, router, surface);
            break;
        case ControlKind::DropDownList:
            MakeCombo(w, layout, index, router, surface);
            break;
        case ControlKind::ListBox:
            MakeListBox(w, layout, index, router, surface);
            break;
        case ControlKind::ListView:
            w.view = MakeChild<ReportView>(&surface, router, index, layout);
            w.outer = w.view;
            break;
        case ControlKind::Label:
        case ControlKind::LinkLabel:
        case ControlKind::PictureBox:
            MakeLabel(w, layout, index, router, surface);
            break;
        case ControlKind::FlatPictureButton:
            MakeButton(w, layout, index, router, surface);
            break;
    }
    QFont font = ControlFont(layout.font);
    if (layout.kind == ControlKind::LinkLabel) font.setUnderline(true);
    w.outer->setFont(font);
    w.outer->setGeometry(QRect(surface.ClientOrigin() + QPoint(layout.x, layout.y),
                               QSize(layout.width, layout.height)));
    if (!layout.hint.empty()) w.outer->setToolTip(ToQString(layout.hint));
    w.outer->setEnabled(layout.enabled);
    w.outer->setProperty(kControlProperty, index);
    if (!IsTabStopKind(layout.kind)) w.outer->setFocusPolicy(Qt::NoFocus);
    return w;
}

}  // namespace tk::qt
