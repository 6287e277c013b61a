#include "toolkit/posix/instance_socket.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "toolkit/single_instance.h"

namespace tk::posix {

namespace {

// The copy answers from its event loop, which a key's hold (5 s at most) may keep busy.
constexpr auto kAnswerWait = std::chrono::seconds(10);

// One byte from `fd` within the time left; -1 for none (closed, an error, too late).
int ReadOneByte(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) return -1;
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return -1;
        unsigned char byte = 0;
        const ssize_t n = recv(fd, &byte, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        return n == 1 ? byte : -1;
    }
}

}  // namespace

std::string InstanceSocketName(const std::string& runDirectory, uid_t uid) {
    return "qingwu-keycase-" + std::to_string(uid) + "-" + InstanceKey(runDirectory);
}

sockaddr_un AbstractAddress(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

}  // namespace tk::posix

namespace tk {

PressDelivery PressInRunningCopy(const std::string& runDirectory, int digit) {
    if (digit < 0 || digit > 9) return PressDelivery::kNotTaken;
    socklen_t length = 0;
    const sockaddr_un address =
        posix::AbstractAddress(posix::InstanceSocketName(runDirectory, getuid()), length);
    posix::UniqueSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Fd() < 0) return PressDelivery::kNoCopy;
    if (connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        return PressDelivery::kNoCopy;  // no one listens under the name
    }
    const char request[2] = {posix::kPressRequest, static_cast<char>('0' + digit)};
    if (send(socket.Fd(), request, sizeof request, MSG_NOSIGNAL) != sizeof request) {
        return PressDelivery::kNotTaken;
    }
    const auto deadline = std::chrono::steady_clock::now() + posix::kAnswerWait;
    return posix::ReadOneByte(socket.Fd(), deadline) == posix::kPressTaken
               ? PressDelivery::kTaken
               : PressDelivery::kNotTaken;
}

}  // namespace tk
