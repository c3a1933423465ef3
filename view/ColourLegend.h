#pragma once

#include <QImage>

#include "view/ChannelScale.h"

// The colour legend the view puts into a corner of its picture: the shown
// channel's name above a vertical colour bar, maximum at the top, with five
// labelled values (minimum, quarters, maximum) beside it. White text on a
// dark translucent panel, so it reads over dark and light fields alike.
// Needs no GL: the view draws the image over its frame.
class ColourLegend
{
public:
    static constexpr int labelCount = 5;
    static constexpr int barHeight = 150;   // pixels from the minimum's to the maximum's tick

    // table: the transfer function's colour table, tableEntries entries of
    // red, green, blue, alpha (0..1). The bar shows each colour as the field
    // shows it, over the view's black background. Returns a null image for
    // an invalid scale or no table.
    static QImage render(const ChannelScale &scale, const float *table, int tableEntries);

    // The label texts, top (maximum) to bottom (minimum).
    static QStringList labels(const ChannelScale &scale);
};
