#pragma once
// The bytes code last gave a control, beside what the control read back right after. Native
// controls hold Unicode text, so bytes that are not valid GBK come back changed; while the
// control still reads back the same, its text is the bytes it was given, so that code which
// reads a value and writes it back never alters bytes nobody edited.

#include <string>
#include <utility>

namespace tk {

class ExactText {
public:
    void Remember(std::string given, std::string readBack) {
        given_ = std::move(given);
        readBack_ = std::move(readBack);
    }
    // The control's text: the bytes it was given while it still reads back as it did then,
    // else what it reads now (after an edit by the user, say).
    const std::string& Resolve(const std::string& native) const {
        return native == readBack_ ? given_ : native;
    }

private:
    std::string given_;
    std::string readBack_;
};

}  // namespace tk
