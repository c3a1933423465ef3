#pragma once

#include <cstdio>
#include <string>

// Measures a NetCDF file against the same field as a grid file with its data
// files, through the window's own paths: MainWindow::openDataset (the menu's
// open, with the view's textures built) and the Time group's showTimestep
// (with the next timestep read ahead), so the figures include whatever the
// program does on the way (a reader process, say).
//
// The field is a global 0.25 degree grid, 1440 x 721 nodes, with 24 hourly
// timesteps of float u and v, written by the benchmark into a folder (the
// NetCDF file through the library, the grid and data files as the format
// lays them out). Prints, for each format, the median time of opening (and of
// Dataset::load alone, the reading part), the ratio of the two, and the rate
// of stepping through all timesteps back to back, with the machine's load.
class NetcdfBenchmark
{
public:
    static const int columns = 1440;
    static const int rows = 721;
    static const int timesteps = 24;

    NetcdfBenchmark(int opens, std::FILE *out);

    // False, with a "+ " line, when the fields cannot be written or opened.
    bool run(const std::string &folder);

private:
    bool writeFields(const std::string &netcdfPath, const std::string &gridBase);

    int opens;
    std::FILE *out;
};
