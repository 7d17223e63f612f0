#pragma once

// The C locale's number forms for this thread while the object lives: a
// library that prints numbers with printf under the process's locale (the
// user's, which may write a decimal comma) prints them with a point.

#include <clocale>
#include <locale.h>

namespace torvik::exchange {

class CNumericLocale {
public:
    CNumericLocale() : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE)))
    {
        if (c_)
            previous_ = uselocale(c_);
    }
    ~CNumericLocale()
    {
        if (c_) {
            uselocale(previous_);
            freelocale(c_);
        }
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;
    // False only when the system could not make the locale.
    bool active() const { return c_ != nullptr; }

private:
    locale_t c_;
    locale_t previous_ = nullptr;
};

} // namespace torvik::exchange
