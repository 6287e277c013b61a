#include "toolkit/x11/x11_layout_watch.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <memory>
#include <utility>

namespace tk::qt {

namespace {

struct DeviceInfoFreer {
    void operator()(XkbDeviceInfoPtr info) const {
        XkbFreeDeviceInfo(info, XkbXI_AllFeaturesMask, True);
    }
};

}  // namespace

X11LayoutWatch::X11LayoutWatch(_XDisplay* display) : display_(display) {
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &xkbEventBase_, &error, &major, &minor)) {
        xkbEventBase_ = -1;  // the core protocol's MappingNotify reaches every client
        return;
    }
    // An XKB client hears of changes only as far as it asks: keysyms moved (xmodmap, a
    // keycode lent) and whole keyboards loaded (setxkbmap).
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbMapNotify, XkbKeySymsMask, XkbKeySymsMask);
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbNewKeyboardNotify, XkbAllNewKeyboardEventsMask,
                          XkbAllNewKeyboardEventsMask);
    // The core keyboard's own number (XkbGetMap does not tell it).
    std::unique_ptr<XkbDeviceInfoRec, DeviceInfoFreer> info(
        XkbGetDeviceInfo(display, 0, XkbUseCoreKbd, 0, 0));
    if (info) coreKeyboard_ = info->device_spec;
}

void X11LayoutWatch::Read() {
    while (XEventsQueued(display_, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (IsLayoutChange(event)) changed_ = true;
    }
}

bool X11LayoutWatch::LayoutChanged() {
    Read();
    return std::exchange(changed_, false);
}

void X11LayoutWatch::ExpectOwnChange(unsigned char keycode) {
    ownChanges_.push_back(keycode);
}

bool X11LayoutWatch::IsLayoutChange(const XEvent& any) {
    if (xkbEventBase_ < 0) {
        if (any.type != MappingNotify || any.xmapping.request != MappingKeyboard) return false;
        return !IsOwnChange(any.xmapping.first_keycode, any.xmapping.count);
    }
    if (any.type != xkbEventBase_) return false;  // Xlib's MappingNotify copies included
    const auto& xkb = reinterpret_cast<const XkbEvent&>(any);
    if (coreKeyboard_ >= 0 && xkb.any.device != static_cast<unsigned>(coreKeyboard_)) {
        return false;
    }
    if (xkb.any.xkb_type == XkbNewKeyboardNotify) return true;
    if (xkb.any.xkb_type != XkbMapNotify || !(xkb.map.changed & XkbKeySymsMask)) return false;
    return !IsOwnChange(xkb.map.first_key_sym, xkb.map.num_key_syms);
}

bool X11LayoutWatch::IsOwnChange(int firstKeycode, int count) {
    if (count != 1 || ownChanges_.empty() || ownChanges_.front() != firstKeycode) return false;
    ownChanges_.pop_front();
    return true;
}

}  // namespace tk::qt
