#pragma once

#include <QSize>

// How the window's control area (the view and the panels at their fixed
// places) shows in a window smaller than the area it was laid out for: the
// scroll bars it needs and how far each scrolls. A bar takes room from the
// other direction, so a window just narrower than the area and one just
// lower may need both. Needs no widgets.
struct ControlAreaScroll
{
    bool horizontal = false;    // a bar along the bottom edge
    bool vertical = false;      // a bar along the right edge
    QSize visible;              // the area's room beside the bars, pixels
    QSize range;                // the largest offsets, pixels (0 without a bar)

    // area: the room the window gives, design: the size the panels are laid
    // out for, barExtent: a bar's thickness, pixels.
    static ControlAreaScroll forArea(const QSize &area, const QSize &design, int barExtent);
};

// The size a window of preferred size opens at on a screen whose free room
// is available: no larger, keeping room for the window's title bar, so that
// its panels are reached by scrolling rather than lost off the screen.
QSize fittedWindowSize(const QSize &preferred, const QSize &available);
