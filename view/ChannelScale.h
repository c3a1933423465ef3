#pragma once

#include <QString>

// The channel the view colour-codes and the value range its transfer
// function spans: normalised input 0 (the editor's left edge, the legend's
// bottom) stands for minimum, 1 (right edge, top) for maximum.
struct ChannelScale
{
    bool valid = false;     // false while no dataset or channel is shown
    QString name;           // the channel selector's text: "Velocity", "Data 1", ...
    QString units;          // the values' units as the file names them; empty when it does not
    float minimum = 0.0f;   // channel value at normalised input 0
    float maximum = 0.0f;   // channel value at normalised input 1

    // The name with the units, as the range strip and the legend title it.
    QString title() const { return units.isEmpty() ? name : name + QStringLiteral(" [") + units + QLatin1Char(']'); }

    // The channel value at normalised input fraction (0..1).
    double valueAt(double fraction) const
    {
        return double(minimum) + fraction * (double(maximum) - double(minimum));
    }
};
