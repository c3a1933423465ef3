#include "view/ReadoutNumber.h"

QString readoutNumber(double value)
{
    // QString::number formats in the C locale; adding 0 turns -0 into +0.
    return QString::number(value + 0.0, 'g', 4);
}
