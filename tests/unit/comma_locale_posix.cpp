#include <stdlib.h>

#include <cstdlib>

#include "tests/unit/comma_locale.h"
#include "tests/unit/test_support.h"

namespace test {

struct CommaDecimalLocale::Scratch {
    TempDir dir;
};

// When no German locale is installed, one is compiled with localedef into a scratch
// directory named by LOCPATH.
CommaDecimalLocale::CommaDecimalLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name)) return;
    }
    scratch_ = std::make_unique<Scratch>();
    const std::string& dir = scratch_->dir.Path();
    std::string command =
        "localedef -c -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return;
    setenv("LOCPATH", dir.c_str(), 1);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
}

CommaDecimalLocale::~CommaDecimalLocale() {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
}

}  // namespace test
