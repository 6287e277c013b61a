// What one synthetic key costs the X11 key sender in the thread that sends it: a key of the
// layout (its press and release, each after a look for layout changes), a key the layout
// lacks (a keycode lent and given back), and the first key after the layout changed (the
// keyboard mapping read anew), and a key told to a key guardian (a five-byte message before
// the press and after the release, into a socket of packets drained by another thread as the
// guardian drains it). The times are those of the Send calls, not of the server.
//
// Usage: key_sender_bench   (on an X display, e.g. under tests/support/with-xvfb.sh)

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "toolkit/posix/virtual_keysyms.h"
#include "toolkit/x11/x11_key_sender.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr unsigned kLetterA = 'A';
// A key pressed again less than 50 ms after its release first waits for the server on purpose
// (the same-key rule): the letters take turns, each run a little apart, so that only the rows
// that say so pay that wait.
constexpr auto kRunGap = std::chrono::milliseconds(2);
constexpr auto kSameKeyWindow = std::chrono::milliseconds(55);
// Keys seldom on a layout; the first one missing is the borrowed key.
constexpr unsigned kRareKeys[] = {0x87 /* F24 */, 0x29 /* Select */, 0x2B /* Execute */,
                                  0x0C /* Clear */, 0x6C /* KP_Separator */};

// Runs `prepare` (not timed) and then `work` `runs` times; prints the times of `work`.
void Measure(const char* name, int runs, const std::function<void()>& prepare,
             const std::function<void()>& work) {
    std::vector<double> us;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Steady::now();
        work();
        us.push_back(std::chrono::duration<double, std::micro>(Steady::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double u : us) sum += u;
    std::printf("%-44s %6d %9.1f %9.1f %9.1f %9.1f\n", name, runs, sum / runs, us[us.size() / 2],
                us[us.size() * 99 / 100], us.back());
}

}  // namespace

int main() {
    Display* other = XOpenDisplay(nullptr);  // changes the layout as a layout switcher would
    if (!other) {
        std::fprintf(stderr, "key_sender_bench: no X display\n");
        return 1;
    }
    unsigned rare = 0;
    for (unsigned vk : kRareKeys) {
        if (!XKeysymToKeycode(other, tk::posix::KeysymOfVirtualKey(vk))) {
            rare = vk;
            break;
        }
    }
    tk::qt::X11KeySender sender;
    auto type = [&sender](unsigned vk) {
        sender.Send(vk, false);
        sender.Send(vk, true);
    };
    const KeyCode q = XKeysymToKeycode(other, XK_q);
    bool swapped = false;
    auto changeLayout = [&] {
        KeySym keysym = swapped ? XK_q : XK_Q;  // a change the sender has to read
        swapped = !swapped;
        XChangeKeyboardMapping(other, q, 1, &keysym, 1);
        XSync(other, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the news arrives
    };

    std::printf("%-44s %6s %9s %9s %9s %9s\n", "one key, press and release (microseconds)", "runs",
                "mean", "median", "p99", "max");
    unsigned letter = 0;
    auto nextLetter = [&] {
        std::this_thread::sleep_for(kRunGap);
        letter = (letter + 1) % 26;
    };
    auto wait = [] { std::this_thread::sleep_for(kSameKeyWindow); };
    Measure("a key of the layout", 2000, nextLetter, [&] { type(kLetterA + letter); });
    if (rare) Measure("a key the layout lacks (keycode lent)", 200, wait, [&] { type(rare); });
    Measure("the first key after a layout change", 200, [&] { wait(); changeLayout(); },
            [&] { type(kLetterA); });
    Measure("the same key again at once (waits on purpose)", 200, [] {}, [&] { type(kLetterA); });

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) == 0) {
        std::thread guardian([reader = ends[1]] {
            char bytes[256];
            while (read(reader, bytes, sizeof bytes) > 0) {
            }
        });
        sender.SetHeldKeyWatcher([writer = ends[0]](const tk::HeldKey& key, bool down) {
            const tk::GuardianMessage message = tk::MakeGuardianMessage(key, down);
            static_cast<void>(
                send(writer, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT));
        });
        Measure("a key of the layout, told to a guardian", 2000, nextLetter,
                [&] { type(kLetterA + letter); });
        sender.SetHeldKeyWatcher(nullptr);
        close(ends[0]);
        guardian.join();
        close(ends[1]);
    }
    KeySym restore = XK_q;
    XChangeKeyboardMapping(other, q, 1, &restore, 1);
    XCloseDisplay(other);
    return 0;
}
