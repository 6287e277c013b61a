#pragma once
// The program's X connections apart from Qt's, whose events Qt reads on a thread of its own.
// The hotkeys, the activation of windows and the tray host watch share one (X11Connection);
// the hold watch and the key sender keep their own (see X11HoldWatch and X11KeySender).

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "toolkit/x11/x11_handles.h"

class QSocketNotifier;
union _XEvent;

namespace tk::qt {

// A new connection to the X display Qt shows its windows on; null when Qt runs on no X
// display or the display refuses the connection.
XDisplayPtr OpenConnectionToQtDisplay();

// The shared connection, opened on first use and read whenever the server sends something:
// every event goes to each user's listener, so that nothing waits unread on it.
class X11Connection {
public:
    // Sees every event read; takes no event from the others.
    using Listener = std::function<void(_XEvent& event)>;
    // Called once what the socket held has been read and handed out.
    using Drained = std::function<void()>;

    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // The connection, opened at the first call; null without an X display (asked once).
    _XDisplay* Display();
    int Listen(Listener listener, Drained drained = {});
    void Forget(int listener);
    // After a round trip of a user's own, which moves what came meanwhile into Xlib's queue
    // where the socket no longer tells of it: reads that from the event loop, not at once.
    void ReadSoon();

private:
    void Read();
    std::vector<int> ListenerIds() const;

    bool tried_ = false;
    XDisplayPtr display_;
    std::unique_ptr<QSocketNotifier> notifier_;  // goes before the connection it watches
    std::map<int, std::pair<Listener, Drained>> listeners_;
    int nextListener_ = 1;
    bool readQueued_ = false;
};

}  // namespace tk::qt
