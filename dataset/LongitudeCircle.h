#pragma once

#include <cmath>
#include <vector>

// Longitude is one circle: 10 W, 350 E and 710 E are one meridian. Needs
// nothing else.
struct LongitudeCircle
{
    // Column longitudes (degrees, increasing) that close the circle: the last
    // one plus one step (the last spacing) is the first plus 360, within a
    // tenth of a step. The field is then periodic: a cell joins the last
    // column to the first.
    static bool closes(const std::vector<float> &columns)
    {
        const std::size_t n = columns.size();
        if (n < 3)
            return false;
        const double step = double(columns[n - 1]) - double(columns[n - 2]);
        const double gap = double(columns[n - 1]) + step - (double(columns[0]) + 360.0);
        return step > 0.0 && std::fabs(gap) <= 0.1 * step;
    }

    // Column longitudes whose last one is the first a turn on (within a
    // tenth of the last step), as some files store a globe: periodic already.
    static bool carriesSeam(const std::vector<float> &columns)
    {
        const std::size_t n = columns.size();
        if (n < 3)
            return false;
        const double step = double(columns[n - 1]) - double(columns[n - 2]);
        const double gap = double(columns[n - 1]) - (double(columns[0]) + 360.0);
        return step > 0.0 && std::fabs(gap) <= 0.1 * step;
    }

    // The meridian of lon that lies in [west, east] (whole turns of 360
    // added or taken away), the nearest to west where several do; lon itself
    // when none does or lon is not a number.
    static double into(double lon, double west, double east)
    {
        if (!std::isfinite(lon) || (lon >= west && lon <= east))
            return lon;
        const double moved = lon + 360.0 * std::ceil((west - lon) / 360.0);
        return moved >= west && moved <= east ? moved : lon;
    }

    // lon in [west, west + 360).
    static double from(double lon, double west)
    {
        double turned = std::fmod(lon - west, 360.0);
        if (turned < 0.0)
            turned += 360.0;
        return west + turned;
    }
};
