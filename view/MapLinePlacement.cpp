/*
 * Picks a line detail for the zoom and turns the bins in sight into line strips. place() clips the
 * visible box to the field, walks the bins by row and column, and hands the lines of matching bins
 * to placeLine() with a shift in whole turns.
 */
#include "view/MapLinePlacement.h"

#include "dataset/MapLines.h"

#include <algorithm>
#include <cmath>

namespace {

const double kilometresPerDegree = 111.2;

// The first whole turn k at which [west, west + size] + 360 k reaches past low.
double firstTurnPast(double low, double west, double size)
{
    // A bin that only touches low is passed over: with low 0, west 350 and size 10 the quotient is
    // -1, so k is 0 and not -1.
    return std::floor((low - west - size) / 360.0) + 1.0;
}

} // namespace

int MapLinePlacement::detailFor(double degreesPerPixel, unsigned installed)
{
    const double pixel = degreesPerPixel * kilometresPerDegree;
    int finest = -1;
    for (int d = 0; d < MapLineSource::detailCount; ++d) {
        if (!(installed & (1u << d)))
            continue;
        // Details are tried in index order and the first that fits wins: at 0.05 degrees per pixel
        // the limit is 5.56 km.
        if (MapLineSource::detailKilometres(MapLineSource::Detail(d)) <= pixel)
            return d;
        finest = d;
    }
    return finest;
}

void MapLinePlacement::place(const MapLines &lines, const Box &field, bool periodic, const Box &visible)
{
    points.clear();
    firsts.clear();
    counts.clear();
    // What is to be drawn: the visible part of the field.
    Box shown = visible;
    shown.south = std::max(shown.south, field.south);
    shown.north = std::min(shown.north, field.north);
    if (!periodic) {
        shown.west = std::max(shown.west, field.west);
        shown.east = std::min(shown.east, field.east);
    }
    // The arrays are already cleared, so an empty box leaves no strips.
    if (!(shown.east > shown.west) || !(shown.north > shown.south) || lines.binCount() == 0)
        return;

    const double size = lines.binDegrees();
    for (int row = 0; row < lines.binRows(); ++row) {
        const double south = 90.0 - (row + 1) * size;
        if (south >= shown.north || south + size <= shown.south)
            continue;
        for (int column = 0; column < lines.binColumns(); ++column) {
            const double west = column * size;
            const int bin = row * lines.binColumns() + column;
            if (lines.firstLine(bin) == lines.firstLine(bin + 1))
                continue;
            double turn = firstTurnPast(shown.west, west, size);
            if (!(west + 360.0 * turn < shown.east))
                continue;
            // The turn found above only shows that the bin is in sight. The one used here comes
            // from the field: west 190 on a field from -180 gives -1, so the bin starts at -170.
            if (periodic) {
                // Once, where the field's own longitudes have the bin.
                turn = std::ceil((field.west - west) / 360.0);
                for (int line = lines.firstLine(bin); line < lines.firstLine(bin + 1); ++line)
                    placeLine(lines, line, 360.0 * turn);
                continue;
            }
            for (; west + 360.0 * turn < shown.east; turn += 1.0) {
                for (int line = lines.firstLine(bin); line < lines.firstLine(bin + 1); ++line)
                    placeLine(lines, line, 360.0 * turn);
            }
        }
    }
}

void MapLinePlacement::placeLine(const MapLines &lines, int line, double shift)
{
    const int first = lines.firstPoint(line);
    const int end = lines.firstPoint(line + 1);
    // Taken before the points are added; two floats make one point.
    firsts.push_back(static_cast<int>(points.size() / 2));
    counts.push_back(end - first);
    for (int p = first; p < end; ++p) {
        points.push_back(float(lines.lon(p) + shift));
        points.push_back(lines.lat(p));
    }
}
