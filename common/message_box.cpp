#include "common/message_box.h"

namespace {

constexpr unsigned kIconExclamation = 48;
constexpr unsigned kIconBits = 16 | 32;
constexpr unsigned kSystemModal = 4096;

}  // namespace

unsigned MessageBoxStyle(int buttons) {
    auto style = static_cast<unsigned>(buttons);
    if ((style & kIconBits) == 0) style += kIconExclamation;
    return style + kSystemModal;
}

int MessageBoxResult(int nativeButtonId) {
    // IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO 7.
    if (nativeButtonId >= 1 && nativeButtonId <= 7) return nativeButtonId - 1;
    return 1;  // no answer at all counts as Cancel
}

int ShowMessageBox(tk::Backend& backend, const std::string& text, int buttons,
                   const std::string& title) {
    const std::string caption = title.empty() ? std::string("苏木：") : title;
    int answer = backend.NativeMessageBox(text, caption, MessageBoxStyle(buttons));
    constexpr int kButtonTypeBits = 0x0F;
    if ((buttons & kButtonTypeBits) == kButtonsOk) return 0;  // a lone OK can only mean OK
    return MessageBoxResult(answer);
}
