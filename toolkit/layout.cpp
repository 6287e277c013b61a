#include "toolkit/layout.h"

namespace tk {

bool IsTabStopKind(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
        case ControlKind::LinkLabel:
        case ControlKind::PictureBox:
            return false;
        default:
            return true;
    }
}

int WindowLayout::IndexOf(const std::string& controlName) const {
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].name == controlName) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tk
