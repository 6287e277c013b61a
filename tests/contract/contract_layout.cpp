#include "tests/contract/contract_layout.h"

namespace contract {

const tk::WindowLayout& ContractLayout() {
    using tk::ControlKind;
    static const tk::WindowLayout layout = [] {
        tk::WindowLayout w;
        w.name = "ContractWindow";
        w.caption = "契约测试 窗口";
        w.outerWidth = 420;
        w.outerHeight = 300;
        w.clientWidth = 414;
        w.clientHeight = 272;
        w.icon = tk::Picture::AppIcon;
        w.controls = {
            {.name = "edit",
             .kind = ControlKind::EditBox,
             .x = 5,
             .y = 5,
             .width = 120,
             .height = 20},
            {.name = "spin",
             .kind = ControlKind::SpinEditBox,
             .x = 130,
             .y = 5,
             .width = 50,
             .height = 20,
             .text = "100",
             .align = tk::TextAlign::Center,
             .filter = tk::InputFilter::DigitsAndMinus},
            {.name = "check",
             .kind = ControlKind::CheckBox,
             .x = 190,
             .y = 5,
             .width = 80,
             .height = 20,
             .text = "启用"},
            {.name = "combo",
             .kind = ControlKind::DropDownList,
             .x = 280,
             .y = 5,
             .width = 60,
             .height = 20,
             .items = {"无", "随机", "固定"}},
            {.name = "list",
             .kind = ControlKind::ListBox,
             .x = 5,
             .y = 35,
             .width = 100,
             .height = 100},
            {.name = "view",
             .kind = ControlKind::ListView,
             .x = 110,
             .y = 35,
             .width = 290,
             .height = 168,
             .columns = {{"键", 30}, {"秘籍内容", 120}, {"产生作用", 120}},
             .rows = 10},
            {.name = "label",
             .kind = ControlKind::Label,
             .x = 5,
             .y = 140,
             .width = 60,
             .height = 20,
             .text = "标签"},
            {.name = "link",
             .kind = ControlKind::LinkLabel,
             .x = 5,
             .y = 165,
             .width = 60,
             .height = 20,
             .text = "关于"},
            {.name = "button",
             .kind = ControlKind::FlatPictureButton,
             .x = 70,
             .y = 140,
             .width = 15,
             .height = 15,
             .text = "＋",
             .hint = "新建"},
            {.name = "picture",
             .kind = ControlKind::PictureBox,
             .x = 70,
             .y = 165,
             .width = 32,
             .height = 32,
             .picture = tk::Picture::AppIcon},
            {.name = "disabled",
             .kind = ControlKind::EditBox,
             .x = 5,
             .y = 210,
             .width = 100,
             .height = 20,
             .enabled = false},
            {.name = "edit2",
             .kind = ControlKind::EditBox,
             .x = 110,
             .y = 210,
             .width = 100,
             .height = 20},
        };
        return w;
    }();
    return layout;
}

}  // namespace contract
