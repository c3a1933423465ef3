#pragma once

#include <cstdio>
#include <string>

// Measures a GRIB 2 forecast through the window's own paths against ecCodes
// alone: a global 0.25 degree grid (1440 x 721 points), 20 parameters (10 m
// wind and 18 surface fields) at 24 hourly steps, 480 messages in simple
// packing, written by the benchmark with ecCodes.
//
// Prints the median time of opening in the window to its picture
// (MainWindow::openDataset, textures built), of the open alone
// (DatasetLoader::load), of ecCodes reading and decoding, one after another
// from the start of the file, just the messages the picture shows (the first
// step's of the channels the dataset holds), their ratio, and the rate of stepping
// through all timesteps back to back.
class GribBenchmark
{
public:
    static const int columns = 1440;
    static const int rows = 721;
    static const int steps = 24;

    GribBenchmark(int opens, std::FILE *out);

    // False, with a "+ " line, when the file cannot be written or opened.
    bool run(const std::string &folder);

private:
    bool writeForecast(const std::string &path);
    // ecCodes alone: milliseconds to decode the first count messages of path.
    static double decodeAlone(const std::string &path, int count);

    int opens;
    std::FILE *out;
};
