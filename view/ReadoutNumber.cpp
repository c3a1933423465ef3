#include "view/ReadoutNumber.h"

#include <algorithm>
#include <cmath>

namespace {

const int valueDigits = 6;
const double positionResolution = 0.1;      // of the node spacing
// Positions within these magnitudes read in fixed form ("4000300", "0.0012").
const double largestFixed = 1e9;
const double smallestFixed = 1e-4;

// The power of ten of x's leading digit (x > 0).
int leadingPower(double x)
{
    return int(std::floor(std::log10(x) + 1e-9));
}

} // namespace

QString readoutNumber(double value)
{
    // QString::number formats in the C locale; adding 0 turns -0 into +0.
    return QString::number(value + 0.0, 'g', valueDigits);
}

QString readoutPosition(double value, double spacing)
{
    const double resolution = spacing * positionResolution;
    if (!(resolution > 0.0) || !std::isfinite(resolution) || !std::isfinite(value))
        return readoutNumber(value);
    const double magnitude = std::max(std::fabs(value), resolution);
    if (magnitude >= largestFixed || magnitude < smallestFixed) {
        // Positions are floats: digits beyond their precision would be noise.
        const int digits = std::max(1, std::min(9, leadingPower(magnitude) - leadingPower(resolution) + 1));
        return QString::number(value + 0.0, 'g', digits);
    }
    // Fixed decimals down to the resolution's leading digit, without trailing zeros.
    QString text = QString::number(value, 'f', std::max(0, std::min(12, -leadingPower(resolution))));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}
