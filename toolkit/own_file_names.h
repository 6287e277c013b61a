#pragma once
// The names the program gives the short-lived files of its own that it makes in the run
// directory: a crash-safe write's temporary file and the probe that tests whether files can
// be created there. A crash can leave either behind; the sweep at start knows them by the
// exact form of their names and leaves every other file alone, whatever its name begins with.

#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

inline constexpr std::string_view kWriteTempPrefix = ".qw-write-";
inline constexpr std::string_view kProbePrefix = ".qw-probe-";

// ".qw-write-" and `value` as eight lowercase hexadecimal digits.
std::string WriteTempName(std::uint32_t value);
// ".qw-probe-" and the process id in decimal.
std::string ProbeName(unsigned long processId);
// Whether `name` has exactly one of the two forms above.
bool IsOwnTemporaryName(std::string_view name);

}  // namespace tk
