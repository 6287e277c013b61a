#pragma once

#include "toolkit/layout.h"

// The about window: no title bar, white, a banner, three pictures, the developer's details
// as links and the program's title in large bold letters.
const tk::WindowLayout& AboutWindowLayout();
