#include "toolkit/qt/unix_single_instance.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <list>
#include <thread>

#include "toolkit/posix/instance_socket.h"

namespace tk::qt {

namespace {

using posix::UniqueSocket;

// An owner that died between our bind and our connect leaves the name free again.
constexpr int kAttempts = 20;
constexpr auto kRetryPause = std::chrono::milliseconds(25);
// A peer that neither sends its request nor hangs up in this time is dropped: the event loop
// never waits on it.
constexpr auto kRequestTimeLimit = std::chrono::milliseconds(1000);
// Connections read at the same time; more are dropped at once.
constexpr size_t kMaxReaders = 16;
constexpr size_t kPressRequestSize = 2;

enum class Request { kNone, kShow, kPress };

// Reads one peer's request on readiness, never blocking. `done` runs once, with the request
// and the digit of a press (0..9).
class RequestReader {
public:
    RequestReader(int fd, std::function<void(RequestReader*, Request, int)> done)
        : socket_(fd), done_(std::move(done)), notifier_(fd, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { Read(); });
        limit_.setSingleShot(true);
        QObject::connect(&limit_, &QTimer::timeout, [this] { Finish(Request::kNone, 0); });
        limit_.start(kRequestTimeLimit);
    }

private:
    void Read() {
        char chunk[kPressRequestSize];
        const ssize_t n = recv(socket_.Fd(), chunk, kPressRequestSize - bytes_.size(), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) {
            // Hung up: with nothing sent, a start asking to be shown.
            Finish(n == 0 && bytes_.empty() ? Request::kShow : Request::kNone, 0);
            return;
        }
        bytes_.append(chunk, static_cast<size_t>(n));
        if (bytes_[0] != posix::kPressRequest) return Finish(Request::kNone, 0);
        if (bytes_.size() < kPressRequestSize) return;
        const int digit = bytes_[1] - '0';
        if (digit < 0 || digit > 9) return Finish(Request::kNone, 0);
        // The answer fits the empty socket buffer; a peer gone meanwhile just misses it.
        send(socket_.Fd(), &posix::kPressTaken, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        Finish(Request::kPress, digit);
    }

    void Finish(Request request, int digit) {
        if (finished_) return;
        finished_ = true;
        notifier_.setEnabled(false);
        limit_.stop();
        done_(this, request, digit);
    }

    UniqueSocket socket_;
    std::function<void(RequestReader*, Request, int)> done_;
    QSocketNotifier notifier_;
    QTimer limit_;
    std::string bytes_;
    bool finished_ = false;
};

class SocketClaim final : public InstanceClaim {
public:
    SocketClaim(std::unique_ptr<UniqueSocket> socket, InstanceRequests requests)
        : socket_(std::move(socket)),
          requests_(std::move(requests)),
          notifier_(socket_->Fd(), QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { Accept(); });
    }

private:
    void Accept() {
        for (;;) {
            const int peer = accept4(socket_->Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer < 0) return;
            // Anyone on the machine can reach an abstract name: only this user is heard.
            ucred credentials{};
            socklen_t size = sizeof credentials;
            if (readers_.size() >= kMaxReaders ||
                getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
                credentials.uid != getuid()) {
                close(peer);
                continue;
            }
            readers_.push_back(std::make_unique<RequestReader>(
                peer, [this](RequestReader* reader, Request request, int digit) {
                    Done(reader, request, digit);
                }));
        }
    }

    // Handled from the queue, outside the socket's own callback: a press types a code and
    // handles events meanwhile, and Qt does not run socket callbacks nested in one.
    void Done(RequestReader* reader, Request request, int digit) {
        QMetaObject::invokeMethod(
            &queue_,
            [this, reader, request, digit] {
                readers_.remove_if([reader](const auto& r) { return r.get() == reader; });
                // Copies: a request may release this claim.
                if (request == Request::kShow) {
                    std::function<void()> show = requests_.show;
                    if (show) show();
                } else if (request == Request::kPress) {
                    std::function<void(int)> press = requests_.press;
                    if (press) press(digit);
                }
            },
            Qt::QueuedConnection);
    }

    std::unique_ptr<UniqueSocket> socket_;
    InstanceRequests requests_;
    QSocketNotifier notifier_;
    std::list<std::unique_ptr<RequestReader>> readers_;
    QObject queue_;  // goes with the claim, and requests still queued with it
};

// Claims nothing: used when sockets do not work at all, so the program still runs.
class NoClaim final : public InstanceClaim {};

}  // namespace

std::unique_ptr<InstanceClaim> UnixSingleInstance::Claim(const std::string& runDirectory,
                                                         InstanceRequests requests) {
    socklen_t length = 0;
    const sockaddr_un address =
        posix::AbstractAddress(posix::InstanceSocketName(runDirectory, getuid()), length);
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto owner = std::make_unique<UniqueSocket>(
            socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (owner->Fd() < 0) return std::make_unique<NoClaim>();
        if (bind(owner->Fd(), raw, length) == 0 && listen(owner->Fd(), 8) == 0) {
            return std::make_unique<SocketClaim>(std::move(owner), std::move(requests));
        }
        if (errno != EADDRINUSE) return std::make_unique<NoClaim>();
        // Connected and closed without a byte: the owner shows itself.
        UniqueSocket request(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (request.Fd() >= 0 && connect(request.Fd(), raw, length) == 0) return nullptr;
        std::this_thread::sleep_for(kRetryPause);
    }
    return std::make_unique<NoClaim>();
}

}  // namespace tk::qt
