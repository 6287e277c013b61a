#pragma once
// The main window and its controls, named as the rest of the program knows them.

#include "toolkit/window.h"

class MainWindow {
public:
    explicit MainWindow(tk::Backend& backend);

    tk::Window& Window() { return window_; }

private:
    tk::Window window_;

public:
    tk::ListBox 列表框秘籍库;
    tk::ListView 列表框秘籍列表;
    tk::EditBox 编辑框库名称;
    tk::Label 超级按钮新建;
    tk::Label 超级按钮删除;
    tk::Label 超级按钮清空;
    tk::EditBox 编辑框秘籍;
    tk::EditBox 编辑框作用;
    tk::DropDownList 组合框秘籍间歇;
    tk::EditBox 编辑框起始;
    tk::EditBox 编辑框终止;
    tk::EditBox 编辑框按下;
    tk::EditBox 编辑框放开;
    tk::CheckBox 选择框启用;
    tk::CheckBox 选择框执行时发声;
    tk::CheckBox 选择框小键盘;
    tk::Label 超级链接框2;
    tk::Label 超级链接框1;
    tk::Label 超级链接框3;
};
