#pragma once
// A key's hold handles no event of the program, so on its own it would not notice the player
// turning to the program to end it. This watches, on a connection of its own and only during
// a hold, for the player's raw input: Esc typed while a window of the program has the focus,
// and a click on one of its windows (the frame a window manager put around it, or its tray
// icon). The hold then ends, the key comes up, and the input is handled as usual.
//
// The connection is its own: during a hold the program waits on it alone and reads all it
// brings, while the presses of the hotkeys must stay queued on theirs for the pass after the
// hold. Between holds what still comes (keyboard notices reach every client) is dropped as it
// arrives.

#include <memory>

#include "toolkit/x11/x11_handles.h"

class QSocketNotifier;

namespace tk::qt {

class X11HoldWatch {
public:
    X11HoldWatch();
    ~X11HoldWatch();
    X11HoldWatch(const X11HoldWatch&) = delete;
    X11HoldWatch& operator=(const X11HoldWatch&) = delete;

    // Starts watching; returns a descriptor that becomes readable on input, or -1 when the
    // display offers no raw input (the hold then runs to its deadline as before).
    int Start();
    // Whether the player has turned to the program since Start; reads what has arrived.
    bool PlayerTurned();
    // Stops watching; what still comes is dropped by the next Start.
    void Stop();
    // Makes sure Qt has read everything the server sent it so far (a round trip on Qt's own
    // connection), so that the next pass over events handles the input seen here.
    static void CatchUpQt();

private:
    bool PointerOnOwnWindow();
    void Drop();

    XDisplayPtr display_;
    std::unique_ptr<QSocketNotifier> idle_;  // reads between holds; goes before the connection
    bool opened_ = false;
    int inputOpcode_ = -1;
    unsigned escapeKeycode_ = 0;
};

}  // namespace tk::qt
