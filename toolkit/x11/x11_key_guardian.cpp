// The key guardian of the Linux build: a blocking read of the program's messages, which costs
// nothing while the program runs, and an X connection of its own, opened when the first key
// goes down, so that it is there when needed and never slows the program's start. When the
// program's end closes, every keycode still down gets its release through XTEST, as the
// program's own sender would have sent it, the auto-repeat the sender had switched off for a
// hold comes back on, and each keycode the sender had lent gets its old keysym back.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "toolkit/key_guardian.h"
#include "toolkit/x11/x11_handles.h"
#include "toolkit/x11/x11_key_repeat.h"

namespace tk {
namespace {

// A press the program flushed just before it died may reach the server after our release:
// look again a few times, a little later.
constexpr int kReleaseRounds = 4;
constexpr long kRoundGapNs = 10 * 1000 * 1000;
// A client that reads a release late, and the keyboard mapping with it, still finds the
// borrowed key there for this long.
constexpr long kGiveBackDelayNs = 50 * 1000 * 1000;

using tk::qt::XDisplayPtr;

// A refused request (a keycode a new layout has taken away) must not end the guardian before
// it has put back the rest: it is the only client in this process.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

XDisplayPtr OpenDisplay() {
    XDisplayPtr display(XOpenDisplay(nullptr));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) {
        return nullptr;
    }
    XSetErrorHandler(IgnoreError);
    return display;
}

void Sleep(long nanoseconds) {
    const timespec gap{0, nanoseconds};
    nanosleep(&gap, nullptr);
}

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
        Sleep(kRoundGapNs);
    }
}

void GiveBack(Display* display, const std::vector<LentKeycode>& lent) {
    Sleep(kGiveBackDelayNs);
    for (const LentKeycode& loan : lent) {
        int perKeycode = 0;
        tk::qt::XData<KeySym> row(
            XGetKeyboardMapping(display, loan.code, 1, &perKeycode));
        // A new layout may have put a key of its own there meanwhile: that one stays.
        if (!row || perKeycode < 1 || row.get()[0] != loan.keysym) continue;
        KeySym before = loan.before;
        XChangeKeyboardMapping(display, loan.code, 1, &before, 1);
    }
}

}  // namespace

int RunKeyGuardian() {
    // A fork of the program would be listed under the program's name.
    prctl(PR_SET_NAME, "qingwu-guardian");
    // The signals that end the program end it cleanly: the guardian waits for that instead.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal, SIG_IGN);
    HeldKeyLedger ledger;
    XDisplayPtr display;
    bool opened = false;
    char bytes[256];
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count > 0) {
            ledger.Read(bytes, static_cast<size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;  // the program's end has closed: it is gone, however it ended
        }
        if (!opened && (!ledger.Down().empty() || !ledger.Lent().empty())) {
            opened = true;
            display = OpenDisplay();
        }
    }
    if (ledger.Down().empty() && ledger.Lent().empty()) return 0;
    if (!display) return 1;  // nothing it can put back: no display, or one without XTEST
    ReleaseAll(display.get(), ledger.Down());
    for (const HeldKey& key : ledger.Down()) {
        if (key.repeatStopped) {
            tk::qt::SetAutoRepeat(display.get(), true);
            break;
        }
    }
    if (!ledger.Lent().empty()) GiveBack(display.get(), ledger.Lent());
    XSync(display.get(), False);
    return 0;
}

}  // namespace tk
