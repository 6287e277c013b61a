#include "common/main_window.h"

#include "common/main_window_layout.h"

MainWindow::MainWindow(tk::Backend& backend)
    : window_(backend, MainWindowLayout()),
      列表框秘籍库(window_.List("列表框秘籍库")),
      列表框秘籍列表(window_.View("列表框秘籍列表")),
      编辑框库名称(window_.Edit("编辑框库名称")),
      超级按钮新建(window_.Static("超级按钮新建")),
      超级按钮删除(window_.Static("超级按钮删除")),
      超级按钮清空(window_.Static("超级按钮清空")),
      编辑框秘籍(window_.Edit("编辑框秘籍")),
      编辑框作用(window_.Edit("编辑框作用")),
      组合框秘籍间歇(window_.List("组合框秘籍间歇")),
      编辑框起始(window_.Edit("编辑框起始")),
      编辑框终止(window_.Edit("编辑框终止")),
      编辑框按下(window_.Edit("编辑框按下")),
      编辑框放开(window_.Edit("编辑框放开")),
      选择框启用(window_.Check("选择框启用")),
      选择框执行时发声(window_.Check("选择框执行时发声")),
      选择框小键盘(window_.Check("选择框小键盘")),
      超级链接框2(window_.Static("超级链接框2")),
      超级链接框1(window_.Static("超级链接框1")),
      超级链接框3(window_.Static("超级链接框3")) {}
