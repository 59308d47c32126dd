#pragma once

#include <locale>
#include <string>

namespace quorva::test {

// Switches the C locale to German, whose numbers have a decimal comma, and the C++ global locale
// to the same number punctuation, for the life of the object. The C locale is compiled once per
// process with localedef into a private folder that LOCPATH points to, so the tests that need it
// run on every machine with the locale sources (Debian's "locales"), whatever locales are
// installed there.
class CommaDecimalLocale {
public:
    // Throws std::runtime_error naming what failed when the locale cannot be made or set.
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // The name the locale is set by.
    static const char* name();

private:
    std::locale m_previousGlobal;
    std::string m_previousC;
};

} // namespace quorva::test
