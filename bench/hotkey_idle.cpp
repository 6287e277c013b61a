// Sits idle with the ten digit keys registered as global hotkeys, as the program does while
// it is enabled, so that bench/idle.sh can measure what the hotkeys cost an idle program.
#include <cstdio>

#include "toolkit/backend.h"
#include "toolkit/window.h"

namespace {

constexpr int kDigits = 10;
constexpr unsigned kFirstDigitKey = '0';

tk::WindowLayout IdleLayout() {
    tk::WindowLayout layout;
    layout.name = "hotkey_idle";
    layout.caption = "hotkey_idle";
    layout.clientWidth = 200;
    layout.clientHeight = 80;
    return layout;
}

}  // namespace

int main(int argc, char** argv) {
    auto backend = tk::CreateBackend(argc, argv);
    static const tk::WindowLayout layout = IdleLayout();
    tk::Window window(*backend, layout);
    int granted = 0;
    for (int digit = 0; digit < kDigits; ++digit) {
        if (backend->GetHotkeys().Register(window.NativeHandle(), digit + 1, 0,
                                           kFirstDigitKey + digit)) {
            ++granted;
        }
    }
    std::printf("hotkeys registered: %d of %d\n", granted, kDigits);
    std::fflush(stdout);
    backend->RunMessageLoop();
    return 0;
}
