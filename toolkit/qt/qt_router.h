#pragma once
// Carries what the user does in a window's widgets to its EventSink. The widgets may outlive
// the window (Qt deletes them later), so they hold the router, and the window detaches it
// when it goes: from then on nothing reaches the sink.

#include <functional>
#include <memory>

#include "toolkit/native_window.h"

namespace tk::qt {

class EventRouter {
public:
    explicit EventRouter(EventSink& sink) : sink_(&sink) {}

    void Report(int control, UserEvent event, int arg = 0) {
        if (sink_ && quiet_ == 0) sink_->OnUserEvent(control, event, arg);
    }
    // False drops the character; also when the window is gone.
    bool CharInput(int control, int& code) { return sink_ && sink_->OnCharInput(control, code); }
    bool WantsEscape(int control) { return sink_ && sink_->WantsEscape(control); }
    bool Attached() const { return sink_ != nullptr; }

    // The user closed the window (close box, Esc, Alt+F4).
    void SetCloseHandler(std::function<void()> handler) { close_ = std::move(handler); }
    void Close() {
        if (std::function<void()> close = close_) close();
    }

    void Detach() {
        sink_ = nullptr;
        close_ = nullptr;
    }

    // Native notifications that fire while code changes a control are not the user's doing.
    class Quiet {
    public:
        explicit Quiet(EventRouter& router) : router_(router) { ++router_.quiet_; }
        ~Quiet() { --router_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        EventRouter& router_;
    };

private:
    EventSink* sink_;
    std::function<void()> close_;
    int quiet_ = 0;
};

using RouterPtr = std::shared_ptr<EventRouter>;

}  // namespace tk::qt
