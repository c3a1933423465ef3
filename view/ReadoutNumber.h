#pragma once

#include <QString>

// A value as the read-outs show it: six significant digits ("0.512",
// "101325", "-0.0310412", "1.23457e+07"), enough to tell the values of
// neighbouring nodes apart; always with a dot as the decimal separator
// whatever the user's locale, and negative zero as "0".
QString readoutNumber(double value);

// A position as the read-outs show it: down to a tenth of spacing, the
// smallest distance between neighbouring nodes along its axis, so that the
// positions of neighbouring nodes read differently ("4005030" at a spacing of
// 30 m, "0.512" on 80 nodes across the unit square). Without a spacing (0, a
// grid of one node along the axis), as readoutNumber.
QString readoutPosition(double value, double spacing);
