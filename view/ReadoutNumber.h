#pragma once

#include <QString>

// A number as the read-outs show it: four significant digits ("0.512",
// "-0.03100" is written "-0.031", "1.235e+05"), always with a dot as the
// decimal separator whatever the user's locale, and negative zero as "0".
QString readoutNumber(double value);
