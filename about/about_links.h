#pragma once
// The developer's details on the about window, and where each of its links leads.

#include <span>
#include <string_view>

struct AboutLink {
    const char* control;  // the link label's name in the about window's layout
    const char* caption;  // GBK
    const char* target;   // a web or mail address, ASCII (non-ASCII percent-encoded)
};

// The six links, from the developer's name down to the program's title.
std::span<const AboutLink> AboutLinks();

// Only web pages and mail addresses are handed to the system's handler: nothing that would
// run a program or open a local file.
bool IsOpenableTarget(std::string_view target);
