#pragma once
// File-name wildcards as Windows applies them to a search pattern's last component.

#include <string_view>

namespace tk {

// Whether the GBK `name` matches `pattern`: '*' stands for any run of characters, '?' for
// exactly one character (a double-byte character counts as one), ASCII letters match
// without regard to case. A pattern ending in ".*" also matches names without that dot, so
// "*.*" matches every name.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace tk
