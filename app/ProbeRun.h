#pragma once

#include <string>

#include "app/CommandLine.h"

// The command line's --probe points read without a window: opens the
// dataset, shows the timestep and picks the channel that --timestep and
// --channel name, and prints for each point the line the status bar would
// show there (FieldProbe), then ends. Needs no GL and no display; the
// options that only change the picture (transfer function, glyphs, legend,
// streamlines) have nothing to do here.
class ProbeRun
{
public:
    explicit ProbeRun(const StartupOptions &options);

    // The exit status: 0 when every point was read, 1 when the dataset, the
    // timestep or the channel could not be had (its line on standard error).
    int run();

    // "+ No timestep K: ..." for a timestep outside 0 ... count - 1.
    // The refusal of an option that needs a velocity (--glyphs on,
    // --streamlines even) for a dataset without one.
    static std::string noVelocityLine(const std::string &option);
    static std::string missingTimestepLine(int timestep, int count);

private:
    StartupOptions options;
};
