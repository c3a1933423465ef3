#pragma once

#include "dataset/MapLineSource.h"

#include <vector>

class MapLines;

// Which coastlines or borders a map shows and where: the lines of the bins
// in sight, each moved by whole turns of 360 degrees to where the field's
// longitudes put it, as line strips in world coordinates (x longitude,
// y latitude). Needs no GL.
//
// On a field that closes the circle (periodic) each line is placed once,
// with its bin's west edge in [xMin, xMin + 360): the view repeats the
// picture around the globe, lines included. On any other field a line is
// placed at every turn at which its bin meets the field's longitudes, and
// the view clips what lies beyond the field.
class MapLinePlacement
{
public:
    struct Box
    {
        double west, east, south, north;    // degrees
    };

    // The detail to draw at degreesPerPixel (of longitude, as the window
    // shows it): the coarsest installed one whose smallest feature is within
    // a pixel (111.2 km to a degree), the finest installed where none is;
    // -1 when installed has no bit set.
    static int detailFor(double degreesPerPixel, unsigned installed);

    // Places the lines of lines that lie in bins meeting visible (degrees,
    // longitudes anywhere around the circle) for a field spanning field
    // (periodic: one turn from field.west).
    void place(const MapLines &lines, const Box &field, bool periodic, const Box &visible);

    // Strip k is vertices()[2 * first()[k] ...], count()[k] points of x, y.
    const std::vector<float> &vertices() const { return points; }
    const std::vector<int> &first() const { return firsts; }
    const std::vector<int> &count() const { return counts; }
    bool empty() const { return counts.empty(); }

private:
    void placeLine(const MapLines &lines, int line, double shift);

    std::vector<float> points;      // x, y (world) of every placed point, strip after strip
    std::vector<int> firsts;        // [k]: first point of strip k
    std::vector<int> counts;        // [k]: points of strip k
};
