// The key guardian of the Linux build: an X connection of its own, opened at once so that it
// is there when needed, and a blocking read of the program's messages, which costs nothing
// while the program runs. When the program's end closes, every keycode still down gets its
// release through XTEST, as the program's own sender would have sent it, and the auto-repeat
// the sender had switched off for a hold comes back on.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "toolkit/key_guardian.h"
#include "toolkit/qt/x11_handles.h"
#include "toolkit/qt/x11_key_repeat.h"

namespace tk {
namespace {

// A press the program flushed just before it died may reach the server after our release:
// look again a few times, a little later.
constexpr int kReleaseRounds = 4;
constexpr long kRoundGapNs = 10 * 1000 * 1000;

bool IsDown(const char (&keymap)[32], unsigned keycode) {
    return (keymap[keycode / 8] >> (keycode % 8)) & 1;
}

void ReleaseAll(Display* display, const std::vector<HeldKey>& keys) {
    for (int round = 0; round < kReleaseRounds; ++round) {
        char keymap[32] = {};
        if (round > 0) XQueryKeymap(display, keymap);
        bool sent = false;
        for (const HeldKey& key : keys) {
            // A release of a key the XTEST device does not hold is dropped by the server.
            if (round > 0 && !IsDown(keymap, key.code)) continue;
            XTestFakeKeyEvent(display, key.code, False, CurrentTime);
            sent = true;
        }
        if (!sent) return;
        XSync(display, False);
        const timespec gap{0, kRoundGapNs};
        nanosleep(&gap, nullptr);
    }
}

}  // namespace

int RunKeyGuardian() {
    // Started from /proc/self/exe, it would be listed as "exe".
    prctl(PR_SET_NAME, "qingwu-guardian");
    // The signals that end the program end it cleanly: the guardian waits for that instead.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal, SIG_IGN);
    tk::qt::XDisplayPtr display(XOpenDisplay(nullptr));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) {
        return 1;  // nothing it could release: the program runs on without it
    }
    HeldKeyLedger ledger;
    char bytes[256];
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count > 0) {
            ledger.Read(bytes, static_cast<size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;  // the program's end has closed: it is gone, however it ended
        }
    }
    if (!ledger.Down().empty()) ReleaseAll(display.get(), ledger.Down());
    for (const HeldKey& key : ledger.Down()) {
        if (key.repeatStopped) {
            tk::qt::SetAutoRepeat(display.get(), true);
            break;
        }
    }
    XSync(display.get(), False);
    return 0;
}

}  // namespace tk
