#include "toolkit/x11/x11_key_sender.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <thread>

#include "toolkit/posix/virtual_keysyms.h"

namespace tk::qt {
namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

// SDL, like other X toolkits, takes a release followed by a press of the same key less than
// 2 ms of server time later for auto-repeat, even with other keys between them: the release
// is dropped and the press flagged as a repeat, so a doubled letter arrives once. A busy
// server may handle a release late, next to a press sent well after it. So a press of a key
// released less than kSameKeyWindow ago waits until the server has surely handled the release
// (a round trip) and 2 ms more, and at least kSameKeyGap after the release was sent. Other
// keys keep their timing.
constexpr auto kSameKeyWindow = 50ms;
constexpr auto kSameKeyGap = 3ms;
constexpr auto kServerGap = 2ms;
// Keys this far apart begin a new burst: the keys' repeat settings are read again then.
constexpr auto kBurstGap = 500ms;

}  // namespace

X11KeySender::X11KeySender() : display_(XOpenDisplay(nullptr)) {
    Display* display = display_.get();
    if (!display) return;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        display_.reset();
        return;
    }
    layout_ = std::make_unique<X11LayoutWatch>(display);
    repeat_ = std::make_unique<X11KeyRepeat>(display);
    MapKeycodes();
}

X11KeySender::~X11KeySender() {
    if (!display_) return;
    if (layout_->LayoutChanged()) MapKeycodes();  // a new layout may have taken a loan's keycode
    for (Loan& loan : loans_) {
        if (loan.held) Fake(loan.keycode, false);
        loan.held = false;
    }
    GiveBackIdleLoans();
    for (unsigned keycode = 0; keycode < kKeyCount; ++keycode) {
        if (repeatStopped_[keycode]) repeat_->Restore();
    }
    XSync(display_.get(), False);
}

int X11KeySender::Descriptor() const {
    return display_ ? ConnectionNumber(display_.get()) : -1;
}

void X11KeySender::ReadWhileIdle() {
    if (display_) layout_->Read();
}

void X11KeySender::ExpectNewKeymap() {
    if (!display_) return;
    XSync(display_.get(), False);  // every notice sent so far is in
    if (layout_->LayoutChanged()) MapKeycodes();
}

void X11KeySender::WaitForNewKeymap(std::chrono::milliseconds timeout) {
    if (!display_) return;
    const auto deadline = steady_clock::now() + timeout;
    for (;;) {
        if (layout_->LayoutChanged()) {
            MapKeycodes();
            return;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) return;
        pollfd readable{ConnectionNumber(display_.get()), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()));
    }
}

bool X11KeySender::ForeignKeyPressed(unsigned char keycode) {
    if (!display_) return false;
    const auto now = steady_clock::now();
    if (now - lastSentAt_ > kBurstGap) repeat_->Refresh();
    lastSentAt_ = now;
    repeatStopped_[keycode] = repeat_->StopWhileHeld(keycode);
    // Handled before the press, which reaches the server by another way.
    XSync(display_.get(), False);
    return repeatStopped_[keycode];
}

unsigned X11KeySender::LockedModifiers() {
    XkbStateRec state{};
    if (!display_ || XkbGetState(display_.get(), XkbUseCoreKbd, &state) != Success) return 0;
    return state.locked_mods;
}

bool X11KeySender::ForeignKeyReleased(unsigned char keycode) {
    if (!display_ || !repeatStopped_[keycode]) return false;
    repeat_->Restore();
    repeatStopped_[keycode] = false;
    XFlush(display_.get());
    lastSentAt_ = steady_clock::now();
    return true;
}

void X11KeySender::MapKeycodes() {
    keycodes_.fill(0);
    spareKeycodes_.clear();
    layout_->Forget();
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display_.get(), &minKeycode, &maxKeycode);
    int count = maxKeycode - minKeycode + 1;
    int perKeycode = 0;
    XData<KeySym> mapping(
        XGetKeyboardMapping(display_.get(), static_cast<KeyCode>(minKeycode), count, &perKeycode));
    if (!mapping || perKeycode <= 0) return;

    for (int i = 0; i < count; ++i) {
        const KeySym* row = mapping.get() + i * perKeycode;
        auto keycode = static_cast<unsigned char>(minKeycode + i);
        auto loan = std::find_if(loans_.begin(), loans_.end(),
                                 [&](const Loan& l) { return l.keycode == keycode; });
        if (loan != loans_.end() && !loan->lost) {
            // Still carrying the borrowed keysym: the keycode stays lent and counts as spare.
            if (row[0] == loan->keysym) {
                spareKeycodes_.push_back(keycode);
                continue;
            }
            loan->lost = true;
            TellLoan(*loan, false);
        }
        if (std::all_of(row, row + perKeycode, [](KeySym s) { return s == NoSymbol; })) {
            spareKeycodes_.push_back(keycode);
            continue;
        }
        // Only the first keysym of a key counts: the one a key without modifiers gives (the
        // keypad's digits sit on a second level that needs Num Lock, so they are borrowed).
        if (row[0] == NoSymbol) continue;
        for (unsigned vk = 0; vk < kKeyCount; ++vk) {
            if (!keycodes_[vk] && row[0] == posix::KeysymOfVirtualKey(vk)) keycodes_[vk] = keycode;
        }
    }
    // Lend the highest keycodes first: the lowest unused ones are likelier to gain a key
    // when the layout changes.
    std::reverse(spareKeycodes_.begin(), spareKeycodes_.end());
}

void X11KeySender::Send(unsigned virtualKey, bool release) {
    if (!display_ || virtualKey >= kKeyCount) return;
    unsigned long keysym = posix::KeysymOfVirtualKey(virtualKey);
    if (keysym == NoSymbol) return;
    if (release) {
        Release(virtualKey, keysym);  // where the press went, whatever the layout is now
        return;
    }
    // A layout switched while the program runs is followed from the next press on.
    if (layout_->LayoutChanged()) MapKeycodes();
    Press(virtualKey, keysym);
}

void X11KeySender::Press(unsigned virtualKey, unsigned long keysym) {
    const unsigned char keycode = keycodes_[virtualKey];
    if (!keycode) {
        PressBorrowed(keysym);
        return;
    }
    GiveBackIdleLoans();
    heldKeycodes_[virtualKey] = keycode;
    Fake(keycode, true);
}

void X11KeySender::Release(unsigned virtualKey, unsigned long keysym) {
    if (const unsigned char keycode = heldKeycodes_[virtualKey]) {
        heldKeycodes_[virtualKey] = 0;
        Fake(keycode, false);
        return;
    }
    if (Loan* loan = FindLoan(keysym); loan && loan->held) {
        Fake(loan->keycode, false);
        loan->held = false;
        return;
    }
    // A release without its press goes where the key is now; a borrowed key that was never
    // pressed has no keycode that means it.
    if (keycodes_[virtualKey]) Fake(keycodes_[virtualKey], false);
}

void X11KeySender::PressBorrowed(unsigned long keysym) {
    Loan* loan = FindLoan(keysym);
    if (!loan || loan->lost) {
        GiveBackIdleLoans();
        loan = nullptr;
        for (unsigned char keycode : spareKeycodes_) {
            bool lent = std::any_of(loans_.begin(), loans_.end(),
                                    [&](const Loan& l) { return l.keycode == keycode; });
            if (lent) continue;
            loan = &loans_.emplace_back(Loan{keycode, keysym, false, false});
            TellLoan(*loan, true);  // before the change: a kill may come right after it
            SetKeysym(keycode, keysym);
            break;
        }
        if (!loan) return;  // every spare keycode is held
    }
    loan->held = true;
    Fake(loan->keycode, true);
}

X11KeySender::Loan* X11KeySender::FindLoan(unsigned long keysym) {
    auto it = std::find_if(loans_.begin(), loans_.end(),
                           [&](const Loan& loan) { return loan.keysym == keysym; });
    return it == loans_.end() ? nullptr : &*it;
}

void X11KeySender::GiveBackIdleLoans() {
    auto idle = std::stable_partition(loans_.begin(), loans_.end(),
                                      [](const Loan& loan) { return loan.held; });
    if (idle == loans_.end()) return;
    for (auto it = idle; it != loans_.end(); ++it) {
        if (!it->lost) SetKeysym(it->keycode, NoSymbol);
    }
    XFlush(display_.get());
    // Forgotten by the guardian only once the change is on its way.
    for (auto it = idle; it != loans_.end(); ++it) {
        if (!it->lost) TellLoan(*it, false);
    }
    loans_.erase(idle, loans_.end());
}

void X11KeySender::TellLoan(const Loan& loan, bool lent) {
    // A spare keycode has no keysym at all: that is what it gets back.
    if (loanWatcher_)
        loanWatcher_({loan.keycode, static_cast<std::uint32_t>(loan.keysym), NoSymbol}, lent);
}

void X11KeySender::SetKeysym(unsigned char keycode, unsigned long keysym) {
    KeySym symbol = keysym;
    XChangeKeyboardMapping(display_.get(), keycode, 1, &symbol, 1);
    layout_->ExpectOwnChange(keycode);
}

void X11KeySender::Fake(unsigned char keycode, bool press) {
    const auto now = steady_clock::now();
    if (press) {
        if (now - lastSentAt_ > kBurstGap) repeat_->Refresh();
        WaitAfterOwnRelease(keycode);
        // Stopped before the press, on the same connection: no repeat can start meanwhile.
        repeatStopped_[keycode] = repeat_->StopWhileHeld(keycode);
    }
    const HeldKey held{keycode, 0, false, repeatStopped_[keycode]};
    if (press && watcher_) watcher_(held, true);
    if (beforeEachKey_) beforeEachKey_();
    XTestFakeKeyEvent(display_.get(), keycode, press ? True : False, CurrentTime);
    if (!press && repeatStopped_[keycode]) {
        repeat_->Restore();  // after the release: a repeat can no longer start
        repeatStopped_[keycode] = false;
    }
    // Unflushed events would reach the server together, and a hold would shrink to nothing.
    XFlush(display_.get());
    if (!press && watcher_) watcher_(held, false);
    lastSentAt_ = steady_clock::now();
    if (!press) releasedAt_[keycode] = lastSentAt_;
}

void X11KeySender::WaitAfterOwnRelease(unsigned char keycode) {
    const steady_clock::time_point releasedAt = releasedAt_[keycode];
    if (steady_clock::now() - releasedAt >= kSameKeyWindow) return;
    // Once the round trip returns, the server has handled the release, at the latest now.
    XSync(display_.get(), False);
    std::this_thread::sleep_until(
        std::max(releasedAt + kSameKeyGap, steady_clock::now() + kServerGap));
}

}  // namespace tk::qt
