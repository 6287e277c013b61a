// Terminals on Linux read UTF-8.
#include <stdio.h>

#include "toolkit/console.h"
#include "toolkit/encoding.h"

namespace tk {

void WriteToConsole(const std::string& gbkText) {
    auto utf8 = GbkToUtf8(gbkText);
    const std::string& text = utf8 ? *utf8 : gbkText;
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

}  // namespace tk
