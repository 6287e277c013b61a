#include <QEventLoop>
#include <QTimer>
#include <chrono>

#include "toolkit/qt/qt_backend.h"

namespace tk::qt {

namespace {

// Qt wakes its timers to the millisecond at best, and later on a busy machine; its event
// dispatcher, not a poll of our own, must do the waiting, since Qt reads the display on a
// thread of its own. So the wait for events ends this long before the deadline, and the rest
// is slept to the deadline itself, with nothing handled.
constexpr std::int64_t kEventWaitMarginUs = 2000;
constexpr std::int64_t kUsPerMs = 1000;

}  // namespace

void QtBackend::WaitUntilUs(std::int64_t deadlineUs) {
    const std::int64_t eventsFor = deadlineUs - kEventWaitMarginUs - clock_.NowUs();
    if (eventsFor >= kUsPerMs) {
        QEventLoop loop;
        QTimer end;
        end.setTimerType(Qt::PreciseTimer);
        end.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        end.start(std::chrono::milliseconds(eventsFor / kUsPerMs));
        Waiting waiting(*this);
        loop.exec();
    }
    clock_.SleepUntilUs(deadlineUs);
}

}  // namespace tk::qt
