#pragma once
// Switches the C library's LC_NUMERIC to a German locale (decimal comma) for its lifetime,
// so that tests can prove number text never follows the process locale.

#include <clocale>
#include <memory>
#include <string>

namespace test {

class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    static std::string DecimalPoint() { return std::localeconv()->decimal_point; }

private:
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;  // where a locale built for the test lives
};

}  // namespace test
