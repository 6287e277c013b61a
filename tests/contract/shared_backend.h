#pragma once
// The one backend of a contract test program, shared by all its suites: a process has one
// QApplication, and the Win32 window classes are registered once.

#include "tests/contract/user_driver.h"

BackendUnderTest& SharedBackendUnderTest();
