#include <string_view>

#include "app/application.h"
#include "toolkit/console.h"
#include "toolkit/key_guardian.h"

namespace {

constexpr const char* kVersionText = "松岚键宝 " QW_VERSION "\n";
constexpr const char* kHelpText =
    "用法：qingwu [--version | --help]\n"
    "  --version  显示版本号后退出\n"
    "  --help     显示本说明后退出\n"
    "其余参数一概忽略。\n"
    "设置和秘籍库：安装的程序保存在用户的数据文件夹；便携的程序保存在\n"
    "程序所在的文件夹，该文件夹不可写时也保存在用户的数据文件夹。\n";

}  // namespace

int main(int argc, char** argv) {
    // A build whose guardian is the program's executable run again starts it this way.
    if (argc == 2 && std::string_view(argv[1]) == tk::kKeyGuardianArgument) {
        return tk::RunKeyGuardian();
    }
    // The program reads these two options only, before any window exists; everything else
    // on the command line is ignored (the backend sees none of it either).
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--version" || arg == "--help") {
            tk::WriteToConsole(arg == "--version" ? kVersionText : kHelpText);
            return 0;
        }
    }
    // First, while the process has one thread and no window system: a guardian forked now
    // costs next to nothing.
    tk::PrepareKeyGuardian();
    auto backend = tk::CreateBackend(argc, argv);
    if (!backend) return 1;  // no window system to run in; the backend said why
    return RunProgram(*backend, tk::NativeFileSystem());
}
