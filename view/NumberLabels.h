#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Numbers as labels of a scale (axis ticks, legend values): as many digits as
// it takes for neighbouring labels to read differently, no more. Always with
// a dot as the decimal separator whatever the user's locale, and no "-0".
class NumberLabels
{
public:
    // Magnitudes from which (and below which) labels take the exponent form.
    static constexpr double largeMagnitude = 1e6;
    static constexpr double smallMagnitude = 1e-4;

    // The label of value on a scale whose labels are step apart: fixed
    // decimals down to the step's leading digit ("0.2", "1500"), or, for
    // large or tiny magnitudes, the exponent form with the significant digits
    // that reach it ("4.005e+06" at a step of 5000). Two values a step apart
    // never share a label.
    static QString forStep(double value, double step);

    // Labels of values (in any order) with the fewest significant digits,
    // minDigits at least, for which no two of the values read alike; values
    // that are equal keep equal labels.
    static QStringList distinct(const QVector<double> &values, int minDigits);
};
