#pragma once

#include <clocale>

// Console lines read the same under every locale. The application object
// adopts the environment's locale, and with it a decimal comma for printf
// ("- 032,62 frames/second" under de_DE, for example) and for strtof; this
// puts the C library's number formatting back to the C locale. Every program
// that creates an application object calls it right afterwards. The C++
// streams keep their own locale, the classic one, since no program sets a
// global C++ locale.
inline void useCNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}
