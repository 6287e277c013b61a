#include "typing/desktop_reach_notice.h"

#include "common/app_context.h"

std::string DesktopReachNotice(AppContext& app) {
    const tk::DesktopReach reach = app.backend.GetDesktopReach();
    if (!reach.waylandSession) return {};
    std::string text = "这是 Wayland 桌面：数字键热键只在 X 窗口（XWayland）中生效。";
    if (reach.keysReachNativeWindows) {
        text +=
            "\n秘籍经由桌面的虚拟键盘输入，任何窗口都能收到。要在其他窗口中按数字键输入秘籍，"
            "请在桌面的快捷键设置中把数字键 N 绑定到命令 qingwu --press N。";
    } else {
        text +=
            "\n本桌面没有为程序提供虚拟键盘，秘籍只能输入到 X 窗口中：Wayland 原生窗口中的游戏"
            "收不到秘籍，X 窗口中的游戏照常工作。";
    }
    return text;
}

std::string DesktopReachTipLines(AppContext& app) {
    const tk::DesktopReach reach = app.backend.GetDesktopReach();
    if (!reach.waylandSession) return {};
    std::string lines;
    if (app.window.选择框启用.Checked()) {
        lines += "热键只在 X 窗口生效\n";
    }
    lines += reach.keysReachNativeWindows ? "经 Wayland 虚拟键盘输入\n"
                                          : "只能输入到 X 窗口\n";
    return lines;
}
