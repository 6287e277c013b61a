#pragma once
// Tells an X connection's user when the keyboard layout has changed: a layout switched while
// the program runs (setxkbmap, a desktop's layout switcher) or keys given other keysyms
// (xmodmap). Changes the user makes itself on the same connection are told apart.

#include <deque>

struct _XDisplay;
union _XEvent;

namespace tk::qt {

class X11LayoutWatch {
public:
    // Watches on this connection, which the caller keeps open and reads no events from.
    explicit X11LayoutWatch(_XDisplay* display);

    // Reads what the server has sent without waiting (one system call when nothing came).
    void Read();
    // Reads as Read does: true when a change of keysyms other than the user's own arrived
    // since the last call.
    bool LayoutChanged();
    // The user changed this keycode's keysyms: its report is no new layout.
    void ExpectOwnChange(unsigned char keycode);
    // The user has read the whole layout anew: reports of its own changes still on their way
    // count as changes from now on (a read too many costs one round trip; a stale entry would
    // cost one at each later change of its own).
    void Forget() { ownChanges_.clear(); }

private:
    bool IsLayoutChange(const _XEvent& event);
    bool IsOwnChange(int firstKeycode, int count);

    _XDisplay* display_;
    int xkbEventBase_ = -1;  // -1 on a server without XKB
    // XKB reports each change once for every keyboard device: only the core keyboard's
    // report counts (every report when its number is unknown, at the cost of reading again).
    int coreKeyboard_ = -1;
    std::deque<unsigned char> ownChanges_;
    bool changed_ = false;  // read and not yet told
};

}  // namespace tk::qt
