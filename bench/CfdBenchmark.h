#pragma once

#include <cstdio>
#include <string>

// Measures CFD results through the window's own paths (MainWindow::openDataset,
// the Time group's showTimestep, so the reader process and the resampling
// are in the figures):
// - a 1,000,000-cell triangulated .vtu (binary, point arrays U and p), opened
//   to its picture, against VTK's own read of the file plus the resampling
//   plan of its mesh (VtkReadCost), the yardstick of at most 1.5 x, and
//   against a grid file of the raster's size (the window's own part);
// - a 200,000-cell 2-D OpenFOAM case (500 x 400 cells one cell thick) of 20
//   time folders with cell fields p and U, played back to back.
class CfdBenchmark
{
public:
    static const int meshSide = 708;     // points along each side: 2 x 707² triangles
    static const int caseColumns = 500;
    static const int caseRows = 400;
    static const int caseTimes = 20;

    CfdBenchmark(int opens, std::FILE *out);

    // False, with a "+ " line, when the results cannot be written or opened.
    // rasterGrid: a grid file of as many nodes as the .vtu's raster has
    // texels, opened alike for what the window's own part costs.
    bool run(const std::string &folder, const std::string &rasterGrid);

    // Writes the triangulated .vtu; false when it cannot.
    static bool writeTriangles(const std::string &path);
    // Writes the OpenFOAM case into folder; false when it cannot.
    static bool writeCase(const std::string &folder);

private:
    int opens;
    std::FILE *out;
};
