#pragma once
// A request from outside to end the program, made for real where the backend can be asked in
// the test's own process: a SIGTERM to the Qt program, a scheduled request on the fake. (The
// Win32 backend's request, the session ending, ends the process; the end-to-end tests try it.)

#include <memory>

#include "toolkit/backend.h"

std::unique_ptr<tk::Backend> MakeEndRequestBackend();
// The request arrives `delayMs` from now (at once for 0).
void SendEndRequest(tk::Backend& backend, int delayMs);
