/*
 * Stores lines in flat arrays chained by offsets: a bin gives a range of lines, a line a range of
 * points. Filling runs reset, then startBin before each bin's addLine calls, then finish. The
 * offset arrays end with one closing entry, so the end of a range is the start of the next.
 */
#include "dataset/MapLines.h"

#include <cmath>

void MapLines::reset(double binDegrees)
{
    degrees = binDegrees > 0.0 ? binDegrees : 1.0;
    columns = static_cast<int>(std::lround(360.0 / degrees));
    rows = static_cast<int>(std::lround(180.0 / degrees));
    binFirstLines.clear();
    lineFirstPoints.assign(1, 0);
    lineLevels.clear();
    lonLat.clear();
}

void MapLines::startBin()
{
    binFirstLines.push_back(lineCount());
}

void MapLines::addLine(const float *points, int count, int lineLevel)
{
    if (count < 2)
        return;
    lonLat.insert(lonLat.end(), points, points + 2 * static_cast<std::size_t>(count));
    lineLevels.push_back(lineLevel);
    // The end of this line is also the start of the next, so lines of 3 and 2 points leave 0, 3,
    // 5.
    lineFirstPoints.push_back(static_cast<int>(pointCount()));
}

void MapLines::finish()
{
    while (static_cast<int>(binFirstLines.size()) < binCount())
        binFirstLines.push_back(lineCount());
    binFirstLines.push_back(lineCount());
}

int MapLines::binAt(double lonDegrees, double latDegrees) const
{
    if (!(latDegrees >= -90.0 && latDegrees <= 90.0) || !std::isfinite(lonDegrees) || columns <= 0)
        return -1;
    double east = std::fmod(lonDegrees, 360.0);
    // fmod keeps the sign of its argument, so western longitudes come out negative.
    if (east < 0.0)
        east += 360.0;
    int column = static_cast<int>(east / degrees);
    int row = static_cast<int>((90.0 - latDegrees) / degrees);
    // Latitude -90 gives row == rows, and a tiny negative longitude can round up to 360; both
    // belong in the last bin. With 10 degree bins, (-75, 40) becomes 285 east, column 28, row 5,
    // bin 5 * 36 + 28 = 208.
    column = column >= columns ? columns - 1 : column;
    row = row >= rows ? rows - 1 : row;
    return row * columns + column;
}

void MapLines::toArrays(double &binSize, std::vector<int> &binLines, std::vector<int> &linePoints,
                        std::vector<int> &levels, std::vector<float> &points) const
{
    binSize = degrees;
    binLines = binFirstLines;
    linePoints = lineFirstPoints;
    levels = lineLevels;
    points = lonLat;
}

bool MapLines::fromArrays(double binSize, std::vector<int> binLines, std::vector<int> linePoints,
                          std::vector<int> levels, std::vector<float> points)
{
    // Comes first because binCount() below depends on the new bin size, and a rejected set must
    // end up empty.
    reset(binSize);
    // The size tests precede front() and back(), which need non-empty arrays.
    const bool fits = binSize > 0.0 && binLines.size() == static_cast<std::size_t>(binCount()) + 1
                      && linePoints.size() == levels.size() + 1 && points.size() % 2 == 0 && binLines.front() == 0
                      && linePoints.front() == 0 && binLines.back() == static_cast<int>(levels.size())
                      && linePoints.back() == static_cast<int>(points.size() / 2);
    bool ordered = fits;
    for (std::size_t k = 1; ordered && k < binLines.size(); ++k)
        ordered = binLines[k] >= binLines[k - 1];
    for (std::size_t k = 1; ordered && k < linePoints.size(); ++k)
        ordered = linePoints[k] > linePoints[k - 1];
    if (!ordered)
        return false;
    binFirstLines = std::move(binLines);
    lineFirstPoints = std::move(linePoints);
    lineLevels = std::move(levels);
    lonLat = std::move(points);
    return true;
}
