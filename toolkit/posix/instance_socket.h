#pragma once
// The abstract Unix socket through which later starts reach the copy that holds a folder.
// A request is one connection: closed with no byte sent, it asks the copy to show itself (so
// that an older start's request still works); kPressRequest followed by the digit's character
// hands it a digit, which the copy acknowledges with kPressTaken once it has it.

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

namespace tk::posix {

inline constexpr char kPressRequest = 'P';
inline constexpr char kPressTaken = 'K';

// The socket's name for this user and folder; each user has their own.
std::string InstanceSocketName(const std::string& runDirectory, uid_t uid);

// The name in Linux's abstract namespace (a leading zero byte): no file on any disk, and the
// name goes with its process, crash or not. `length` receives the address's length.
sockaddr_un AbstractAddress(const std::string& name, socklen_t& length);

// A socket descriptor, closed with the object.
class UniqueSocket {
public:
    explicit UniqueSocket(int fd = -1) : fd_(fd) {}
    ~UniqueSocket() {
        if (fd_ >= 0) close(fd_);
    }
    UniqueSocket(const UniqueSocket&) = delete;
    UniqueSocket& operator=(const UniqueSocket&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace tk::posix
