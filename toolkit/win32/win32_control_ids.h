#pragma once
// Child window ids of a window's controls: the index in the layout plus a base, so that no
// control takes the dialog manager's IDOK/IDCANCEL. A spinner's up/down buttons have their own.

namespace tk::win32 {

constexpr int kFirstControlId = 100;
constexpr int kFirstSpinnerId = 0x4000;

constexpr int ControlId(int index) {
    return kFirstControlId + index;
}
constexpr int SpinnerId(int index) {
    return kFirstSpinnerId + index;
}

// The layout index a child id stands for (the spinner's buttons count as their edit box),
// -1 for ids of no control.
constexpr int ControlIndexOfId(int id, int controlCount) {
    int index = id >= kFirstSpinnerId ? id - kFirstSpinnerId : id - kFirstControlId;
    return index >= 0 && index < controlCount ? index : -1;
}

}  // namespace tk::win32
