// How the Linux build ends on a termination signal.

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include "toolkit/qt/qt_backend.h"

namespace tk::qt {

namespace {

// A box left open would keep its caller waiting after the program was asked to end: it is
// answered as if closed (Cancel, or OK when OK is alone).
void CloseMessageBoxes() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible()) box->done(QDialog::Rejected);
    }
}

}  // namespace

void QtBackend::OnEndRequest(EndRequestHandler handler) {
    endHandler_ = std::move(handler);
    if (!endHandler_ || endSignals_) return;
    endSignals_ = std::make_unique<posix::TerminationSignals>();
    if (!endSignals_->Installed()) return;
    endNotifier_ =
        std::make_unique<QSocketNotifier>(endSignals_->Descriptor(), QSocketNotifier::Read);
    QObject::connect(endNotifier_.get(), &QSocketNotifier::activated,
                     [this] { DeliverEndRequest(); });
}

bool QtBackend::EndRequested() {
    return endSignals_ && endSignals_->Arrived();
}

bool QtBackend::HoldUntilUs(std::int64_t deadlineUs) {
    if (!endSignals_ || !endSignals_->Installed()) return Backend::HoldUntilUs(deadlineUs);
    // Esc or a click on the program also ends it; they are handled by the next pass.
    bool turned = false;
    const bool full = endSignals_->SleepUntilUs(deadlineUs, holdWatch_.Start(),
                                                [&] { return turned = holdWatch_.PlayerTurned(); });
    holdWatch_.Stop();
    if (turned) X11HoldWatch::CatchUpQt();
    return full;
}

void QtBackend::DeliverEndRequest() {
    if (endDelivered_ || !EndRequested()) return;
    endDelivered_ = true;
    // The program is ending already: a later signal ends the process from its handler.
    endSignals_->Drain();
    endNotifier_->setEnabled(false);
    if (EndRequestHandler handler = endHandler_) handler(false);
    CloseMessageBoxes();
}

}  // namespace tk::qt
