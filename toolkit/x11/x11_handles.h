#pragma once
// Owners of what Xlib hands out: a connection, and the memory its replies come in.

#include <memory>

struct _XDisplay;  // Xlib's Display, whose header clashes with Qt's names

namespace tk::qt {

struct XDisplayCloser {
    void operator()(_XDisplay* display) const;  // also releases every grab made on it
};

struct XFreer {
    void operator()(void* data) const;
};

using XDisplayPtr = std::unique_ptr<_XDisplay, XDisplayCloser>;
template <typename T>
using XData = std::unique_ptr<T, XFreer>;

}  // namespace tk::qt
