#include "toolkit/qt/unix_single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <thread>

namespace tk::qt {

namespace {

// An owner that died between our bind and our connect leaves the name free again.
constexpr int kAttempts = 20;
constexpr auto kRetryPause = std::chrono::milliseconds(25);

class Socket {
public:
    Socket() : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// The name starts with a zero byte: Linux's abstract namespace, no file on any disk.
sockaddr_un AbstractAddress(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

class SocketClaim final : public InstanceClaim {
public:
    SocketClaim(std::unique_ptr<Socket> socket, std::function<void()> showRequested)
        : socket_(std::move(socket)),
          showRequested_(std::move(showRequested)),
          notifier_(socket_->Fd(), QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { OnConnection(); });
    }

private:
    void OnConnection() {
        const int peer = accept4(socket_->Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) return;
        close(peer);                                  // the connection itself is the request
        std::function<void()> show = showRequested_;  // it may release this claim
        if (show) show();
    }

    std::unique_ptr<Socket> socket_;
    std::function<void()> showRequested_;
    QSocketNotifier notifier_;
};

// Claims nothing: used when sockets do not work at all, so the program still runs.
class NoClaim final : public InstanceClaim {};

}  // namespace

std::unique_ptr<InstanceClaim> UnixSingleInstance::Claim(const std::string& runDirectory,
                                                         std::function<void()> showRequested) {
    const std::string name =
        "qingwu-keycase-" + std::to_string(getuid()) + "-" + InstanceKey(runDirectory);
    socklen_t length = 0;
    const sockaddr_un address = AbstractAddress(name, length);
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto owner = std::make_unique<Socket>();
        if (owner->Fd() < 0) return std::make_unique<NoClaim>();
        if (bind(owner->Fd(), raw, length) == 0 && listen(owner->Fd(), 8) == 0) {
            return std::make_unique<SocketClaim>(std::move(owner), std::move(showRequested));
        }
        if (errno != EADDRINUSE) return std::make_unique<NoClaim>();
        Socket request;
        if (request.Fd() >= 0 && connect(request.Fd(), raw, length) == 0) return nullptr;
        std::this_thread::sleep_for(kRetryPause);
    }
    return std::make_unique<NoClaim>();
}

}  // namespace tk::qt
