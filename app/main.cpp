#include <string_view>

#include "app/application.h"
#include "toolkit/console.h"
#include "toolkit/files.h"
#include "toolkit/key_guardian.h"
#include "toolkit/single_instance.h"

namespace {

constexpr const char* kVersionText = "松岚键宝 " QW_VERSION "\n";
constexpr const char* kHelpText =
    "用法：qingwu [--version | --help | --press N]\n"
    "  --version  显示版本号后退出\n"
    "  --help     显示本说明后退出\n"
    "  --press N  让由本程序启动、正在运行的松岚键宝像按下数字键 N（0 到 9）一样输入该格\n"
    "             的秘籍，送达后退出；用于无法注册热键的桌面（在快捷键设置中绑定此命令）\n"
    "其余参数一概忽略。\n"
    "设置和秘籍库：安装的程序保存在用户的数据文件夹；便携的程序保存在\n"
    "程序所在的文件夹，该文件夹不可写时也保存在用户的数据文件夹。\n";

constexpr const char* kNoCopyText = "没有正在运行的松岚键宝：按键未送达。\n";
constexpr const char* kNotTakenText = "正在运行的松岚键宝没有接受按键（版本过旧或没有响应）。\n";
constexpr const char* kBadDigitText = "--press 后面应为一个数字（0 到 9）。\n";

constexpr int kPressNotDelivered = 1;
constexpr int kPressBadDigit = 2;

// `--press N`: hands the digit to the copy running from this copy's run directory. Starts
// nothing, opens no window and changes no file.
int PressInRunningCopy(const char* digitArgument) {
    const std::string_view text = digitArgument ? digitArgument : "";
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') {
        tk::WriteToConsole(kBadDigitText);
        return kPressBadDigit;
    }
    switch (tk::PressInRunningCopy(tk::RunDirectoryOfThisCopyLookingOnly(), text[0] - '0')) {
        case tk::PressDelivery::kTaken:
            return 0;
        case tk::PressDelivery::kNoCopy:
            tk::WriteToConsole(kNoCopyText);
            return kPressNotDelivered;
        case tk::PressDelivery::kNotTaken:
            break;
    }
    tk::WriteToConsole(kNotTakenText);
    return kPressNotDelivered;
}

}  // namespace

int main(int argc, char** argv) {
    // A build whose guardian is the program's executable run again starts it this way.
    if (argc == 2 && std::string_view(argv[1]) == tk::kKeyGuardianArgument) {
        return tk::RunKeyGuardian();
    }
    // The program reads these options only, before any window exists; everything else on
    // the command line is ignored (the backend sees none of it either).
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--version" || arg == "--help") {
            tk::WriteToConsole(arg == "--version" ? kVersionText : kHelpText);
            return 0;
        }
        if (arg == "--press") return PressInRunningCopy(i + 1 < argc ? argv[i + 1] : nullptr);
    }
    // First, while the process has one thread and no window system: a guardian forked now
    // costs next to nothing.
    tk::PrepareKeyGuardian();
    auto backend = tk::CreateBackend(argc, argv);
    if (!backend) return 1;  // no window system to run in; the backend said why
    return RunProgram(*backend, tk::NativeFileSystem());
}
