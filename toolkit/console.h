#pragma once
// Text for the terminal the program was started from (the answers to --version and --help).

#include <string>

namespace tk {

// Writes GBK text to the process's standard output, converted to what the terminal reads.
// A Windows GUI program has no console of its own: it writes to a redirected standard
// output, or else to the console of the program that started it, if there is one.
void WriteToConsole(const std::string& gbkText);

}  // namespace tk
