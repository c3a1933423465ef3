#pragma once

#include <cstdio>
#include <string>

// Measures what a NetCDF file of many variables costs to open next to the
// same file holding only its velocity: the window's own open
// (MainWindow::openDataset, with the view's textures built), so that the
// figures include the reader process and the read of what is shown.
//
// Both files are a global 0.25 degree grid, 1440 x 721 nodes, with 24 hourly
// timesteps of float u and v; the larger one holds 58 further float
// variables on the same grid and times (60 in all), written through the
// library into a folder. Prints the median time to the picture over the
// opens, the peak resident memory of the window and of its reader process
// during an open, and the ratios of the two files (aim: at most 1.2 each).
class ManyVariablesBenchmark
{
public:
    static const int columns = 1440;
    static const int rows = 721;
    static const int timesteps = 24;
    static const int variables = 60;

    ManyVariablesBenchmark(int opens, std::FILE *out);

    // False, with a "+ " line, when the files cannot be written or opened.
    bool run(const std::string &folder);

private:
    // u and v, and further variables up to `count` in all.
    bool writeFile(const std::string &path, int count);

    int opens;
    std::FILE *out;
};
