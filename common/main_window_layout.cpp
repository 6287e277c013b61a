#include "common/main_window_layout.h"

namespace {

using tk::ControlKind;
using tk::ControlLayout;

// The client area of a 504 x 506 fixed-frame window with a caption (3-pixel frame, 22-pixel
// caption); the Linux window gets the same client area.
constexpr int kClientWidth = 498;
constexpr int kClientHeight = 478;

ControlLayout Spinner(const char* name, int x, const char* text) {
    return {.name = name,
            .kind = ControlKind::SpinEditBox,
            .x = x,
            .y = 412,
            .width = 40,
            .height = 20,
            .text = text,
            .align = tk::TextAlign::Center,
            .filter = tk::InputFilter::DigitsAndMinus};
}

ControlLayout Text(ControlKind kind, const char* name, int x, int y, int width, const char* text) {
    return {.name = name, .kind = kind, .x = x, .y = y, .width = width, .height = 20, .text = text};
}

ControlLayout FlatButton(const char* name, int x, const char* caption, const char* hint) {
    return {.name = name,
            .kind = ControlKind::FlatPictureButton,
            .x = x,
            .y = 376,
            .width = 15,
            .height = 15,
            .text = caption,
            .hint = hint};
}

tk::WindowLayout Build() {
    tk::WindowLayout w;
    w.name = "MainWindow";
    w.caption = "松岚键宝 通用版 v2";
    w.frame = tk::WindowFrame::FixedWithCaption;
    w.outerWidth = 504;
    w.outerHeight = 506;
    w.clientWidth = kClientWidth;
    w.clientHeight = kClientHeight;
    w.background = tk::Picture::MainBanner;
    w.icon = tk::Picture::AppIcon;
    w.escCloses = true;

    ControlLayout slots{.name = "列表框秘籍列表",
                        .kind = ControlKind::ListView,
                        .x = 112,
                        .y = 200,
                        .width = 397,
                        .height = 168,
                        .columns = {{"键", 30}, {"秘籍内容", 150}, {"产生作用", 200}},
                        .rows = 10,
                        .enabled = false};
    ControlLayout effect = Text(ControlKind::EditBox, "编辑框作用", 293, 373, 199, "");
    effect.enabled = false;
    ControlLayout rule{.name = "标签3",
                       .kind = ControlKind::Label,
                       .x = -7,
                       .y = 403,
                       .width = 505,
                       .height = 1,
                       .rule = true};
    ControlLayout intervalMode = Text(ControlKind::DropDownList, "组合框秘籍间歇", 83, 412, 47, "");
    intervalMode.items = {"无", "随机", "固定"};
    ControlLayout enable = Text(ControlKind::CheckBox, "选择框启用", 5, 450, 51, "启用");
    enable.checked = true;

    w.controls = {
        {.name = "列表框秘籍库",
         .kind = ControlKind::ListBox,
         .x = 0,
         .y = 200,
         .width = 111,
         .height = 168},
        slots,
        Text(ControlKind::EditBox, "编辑框库名称", 0, 373, 64, ""),
        FlatButton("超级按钮新建", 68, "＋", "新建一个秘籍库"),
        FlatButton("超级按钮删除", 84, "－", "删除选定秘籍库"),
        FlatButton("超级按钮清空", 97, "×", "清空全部秘籍库"),
        Text(ControlKind::Label, "标签1", 122, 373, 24, "秘籍"),
        Text(ControlKind::EditBox, "编辑框秘籍", 152, 373, 106, ""),
        Text(ControlKind::Label, "标签2", 264, 373, 24, "作用"),
        effect,
        rule,
        Text(ControlKind::Label, "标签4", 5, 412, 75, "每个字母间隔"),
        intervalMode,
        Spinner("编辑框起始", 134, "100"),
        Text(ControlKind::Label, "标签5", 196, 412, 8, "—"),
        Spinner("编辑框终止", 208, "300"),
        Text(ControlKind::Label, "标签6", 283, 412, 72, "按下放开间隔"),
        Spinner("编辑框按下", 361, "100"),
        Text(ControlKind::Label, "标签7", 423, 412, 8, "—"),
        Spinner("编辑框放开", 435, "300"),
        enable,
        Text(ControlKind::CheckBox, "选择框执行时发声", 56, 450, 72, "自动发声"),
        Text(ControlKind::CheckBox, "选择框小键盘", 133, 450, 176, "小键盘响应热键(否则大键盘)"),
        Text(ControlKind::LinkLabel, "超级链接框2", 331, 450, 29, "关于"),
        Text(ControlKind::LinkLabel, "超级链接框1", 373, 450, 48, "使用须知"),
        Text(ControlKind::LinkLabel, "超级链接框3", 435, 450, 61, "隐藏到托盘"),
    };
    return w;
}

}  // namespace

const tk::WindowLayout& MainWindowLayout() {
    static const tk::WindowLayout layout = Build();
    return layout;
}
