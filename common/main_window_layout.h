#pragma once

#include "toolkit/layout.h"

// The main window: caption, frame, banner and every control at its place.
const tk::WindowLayout& MainWindowLayout();
