#include "tests/unit/comma_locale.h"

namespace test {

struct CommaDecimalLocale::Scratch {};

// The Windows C runtime knows German by name, no locale files needed.
CommaDecimalLocale::CommaDecimalLocale() {
    for (const char* name : {"German_Germany.1252", "German", "deu"}) {
        if (std::setlocale(LC_NUMERIC, name)) return;
    }
}

CommaDecimalLocale::~CommaDecimalLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace test
