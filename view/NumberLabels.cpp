#include "view/NumberLabels.h"

#include <algorithm>
#include <cmath>

namespace {

// The power of ten of x's leading digit (x > 0).
int leadingPower(double x)
{
    return int(std::floor(std::log10(x) + 1e-9));
}

// value with digits significant digits and no trailing zeros: in fixed form
// between the small and the large magnitude ("101160" rather than
// "1.0116e+05"), in exponent form beyond.
QString significant(double value, int digits)
{
    value += 0.0;   // -0 turns into +0
    const double magnitude = std::fabs(value);
    if (magnitude < NumberLabels::smallMagnitude || magnitude >= NumberLabels::largeMagnitude)
        return QString::number(value, 'g', digits);
    QString text = QString::number(value, 'f', std::max(0, digits - 1 - leadingPower(magnitude)));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace

QString NumberLabels::forStep(double value, double step)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (!(step > 0.0) || !std::isfinite(step))
        return QString::number(value + 0.0, 'g', 6);
    if (std::fabs(value) < step * 1e-6)
        value = 0.0;    // no "-0" from a tick summed just below zero
    const int stepPower = leadingPower(step);
    const double magnitude = std::max(std::fabs(value), step);
    if (magnitude >= largeMagnitude || magnitude < smallMagnitude) {
        if (value == 0.0)
            return QStringLiteral("0");
        const int decimals = std::max(0, std::min(16, leadingPower(magnitude) - stepPower));
        return QString::number(value, 'e', decimals);
    }
    return QString::number(value, 'f', std::max(0, std::min(12, -stepPower)));
}

QStringList NumberLabels::distinct(const QVector<double> &values, int minDigits)
{
    QStringList texts;
    // Doubles read back exactly from 17 significant digits: no more are ever needed.
    for (int digits = std::max(1, minDigits); digits <= 17; ++digits) {
        texts.clear();
        for (double value : values)
            texts << significant(value, digits);
        bool alike = false;
        for (int a = 0; a < values.size() && !alike; ++a)
            for (int b = a + 1; b < values.size() && !alike; ++b)
                alike = values[a] != values[b] && texts[a] == texts[b];
        if (!alike)
            break;
    }
    return texts;
}
