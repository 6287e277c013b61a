#include "typing/desktop_reach_notice.h"

#include "common/app_context.h"

namespace {

constexpr char kBindDigits[] =
    "要在其他窗口中按数字键输入秘籍，请在桌面的快捷键设置中把数字键 N 绑定到命令 "
    "qingwu --press N。";

}  // namespace

std::string DesktopReachNotice(AppContext& app) {
    const tk::DesktopReach reach = app.backend.GetDesktopReach();
    if (!reach.waylandSession) return {};
    std::string text = "这是 Wayland 桌面：数字键热键只在 X 窗口（XWayland）中生效。\n";
    if (reach.throughPortal) {
        text += "秘籍经由桌面允许的远程交互输入，任何窗口都能收到。";
        text += kBindDigits;
    } else if (reach.keysReachNativeWindows) {
        text += "秘籍经由桌面的虚拟键盘输入，任何窗口都能收到。";
        text += kBindDigits;
    } else {
        // The desktop's question about remote interaction, if it has one, comes after this.
        text +=
            "本桌面没有为程序提供虚拟键盘。若桌面询问是否允许远程交互，请允许：之后秘籍经由桌面"
            "输入到任何窗口。不允许时，秘籍只能输入到 X 窗口中：Wayland 原生窗口中的游戏收不到"
            "秘籍，X 窗口中的游戏照常工作。";
    }
    return text;
}

std::string DesktopReachTipLines(AppContext& app) {
    const tk::DesktopReach reach = app.backend.GetDesktopReach();
    if (!reach.waylandSession) return {};
    std::string lines;
    if (app.window.选择框启用.Checked()) lines += "热键只在 X 窗口生效\n";
    if (reach.throughPortal) {
        lines += "经桌面远程交互输入\n";
    } else if (reach.keysReachNativeWindows) {
        lines += "经 Wayland 虚拟键盘输入\n";
    } else {
        lines += "只能输入到 X 窗口\n";
    }
    return lines;
}
