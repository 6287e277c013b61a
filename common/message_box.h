#pragma once

#include <string>

#include "toolkit/backend.h"

enum MessageBoxButtons { kButtonsOk = 0, kButtonsOkCancel = 1 };

// Every prompt and warning of the program: no owner, system-modal, the exclamation icon
// unless the button set brings its own, and "苏木：" as the caption when `title` is empty.
// Returns 0 for OK, 1 for Cancel (also Esc and the close box), 2 Abort, 3 Retry, 4 Ignore,
// 5 Yes, 6 No.
int ShowMessageBox(tk::Backend& backend, const std::string& text, int buttons,
                   const std::string& title);

// The style word handed to the native box, and the mapping of its answer.
unsigned MessageBoxStyle(int buttons);
int MessageBoxResult(int nativeButtonId);
