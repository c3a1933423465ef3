#pragma once

#include <QString>

#include <algorithm>
#include <cmath>

// The channel the view colour-codes and the value range its transfer
// function spans: normalised input 0 (the editor's left edge, the legend's
// bottom) stands for minimum, 1 (right edge, top) for maximum.
struct ChannelScale
{
    bool valid = false;     // false while no dataset or channel is shown
    QString name;           // the channel selector's text: "Velocity", "Data 1", ...
    float minimum = 0.0f;   // channel value at normalised input 0
    float maximum = 0.0f;   // channel value at normalised input 1

    // The channel value at normalised input fraction (0..1).
    double valueAt(double fraction) const
    {
        return double(minimum) + fraction * (double(maximum) - double(minimum));
    }

    // The same channel with the range centred on zero, -m to +m with
    // m = max(|minimum|, |maximum|), so that a diverging map shows zero in
    // its middle colour.
    ChannelScale centredOnZero() const
    {
        ChannelScale centred = *this;
        const float extent = std::max(std::abs(minimum), std::abs(maximum));
        centred.minimum = -extent;
        centred.maximum = extent;
        return centred;
    }

    // Where a value normalised to the range low..high (as the data textures
    // hold it) falls on this scale's input axis: input = normalised * factor
    // + offset. The identity for the range itself; a scale without extent
    // (a channel of zeros centred on zero) puts everything in the middle.
    void inputFrom(float low, float high, float &factor, float &offset) const
    {
        factor = 1.0f;
        offset = 0.0f;
        const double span = double(maximum) - double(minimum);
        if ((low == minimum && high == maximum) || !std::isfinite(span))
            return;
        if (!(span > 0.0)) {
            factor = 0.0f;
            offset = 0.5f;
            return;
        }
        factor = float((double(high) - double(low)) / span);
        offset = float((double(low) - double(minimum)) / span);
    }
};
