#pragma once

#include <cstddef>
#include <vector>

// Lines on the globe (coastlines, national borders) filed in bins of a
// regular longitude-latitude raster, so that a view takes only the bins it
// shows. Knows no file format; formats/gshhg fills it.
//
// Bin b covers longitudes [west, west + binDegrees) and latitudes
// [south, south + binDegrees) with west = (b % binColumns) * binDegrees and
// south = 90 - (b / binColumns + 1) * binDegrees: row 0 is the northernmost.
// A line lies within its bin; a coast that runs through several bins is
// several lines, each ending on the bin's edge where the next begins.
// Longitudes are degrees east in 0 ... 360, latitudes degrees north.
class MapLines
{
public:
    // An empty set in bins of binDegrees (> 0; 360 and 180 should be
    // multiples of it).
    void reset(double binDegrees);
    // Starts the next bin; lines added from now on belong to it. Bins are
    // started in order, 0 first.
    void startBin();
    // Adds a line of count points (lon, lat pairs, degrees) of a level
    // (what the source calls it: 1 shore, 2 lake, ... for coastlines).
    void addLine(const float *lonLat, int count, int level);
    // Ends the set: the bins not started yet are empty. Only a finished set
    // answers the questions below.
    void finish();

    double binDegrees() const { return degrees; }
    int binColumns() const { return columns; }
    int binRows() const { return rows; }
    int binCount() const { return columns * rows; }
    int lineCount() const { return static_cast<int>(lineLevels.size()); }
    std::size_t pointCount() const { return lonLat.size() / 2; }
    bool empty() const { return lineLevels.empty(); }

    // Lines firstLine(b) ... firstLine(b + 1) - 1 lie in bin b.
    int firstLine(int bin) const { return binFirstLines[static_cast<std::size_t>(bin)]; }
    // Points firstPoint(k) ... firstPoint(k + 1) - 1 form line k.
    int firstPoint(int line) const { return lineFirstPoints[static_cast<std::size_t>(line)]; }
    int level(int line) const { return lineLevels[static_cast<std::size_t>(line)]; }
    // Longitude and latitude of point p.
    float lon(int point) const { return lonLat[2 * static_cast<std::size_t>(point)]; }
    float lat(int point) const { return lonLat[2 * static_cast<std::size_t>(point) + 1]; }
    const std::vector<float> &points() const { return lonLat; }

    // The bin holding (lon, lat), lon taken around the circle; -1 for a
    // latitude beyond a pole or a position that is not a number.
    int binAt(double lon, double lat) const;

    // The whole set as plain arrays (binDegrees, then the bins' first lines,
    // the lines' first points and levels, the points), for the reader
    // process to send and the window to take back. fromArrays is false,
    // leaving the set empty, when the arrays do not describe a set.
    void toArrays(double &binSize, std::vector<int> &binLines, std::vector<int> &linePoints,
                  std::vector<int> &levels, std::vector<float> &points) const;
    bool fromArrays(double binSize, std::vector<int> binLines, std::vector<int> linePoints,
                    std::vector<int> levels, std::vector<float> points);

private:
    double degrees = 0.0;
    int columns = 0;
    int rows = 0;
    std::vector<int> binFirstLines{0};      // [b]: first line of bin b; once finished, one entry more than bins
    std::vector<int> lineFirstPoints{0};    // [k]: first point of line k; one entry more than lines
    std::vector<int> lineLevels;            // [k]: level of line k
    std::vector<float> lonLat;              // point p at [2p] (lon) and [2p + 1] (lat)
};
