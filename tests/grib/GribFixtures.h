#pragma once

#include "formats/grib/GribWriter.h"

#include <functional>
#include <string>
#include <vector>

// How a regular grid's points follow one another in a message.
struct GribScanning
{
    bool iNegative = false;      // columns from east to west
    bool jPositive = false;      // rows from south to north (GRIB's default runs north to south)
    bool jConsecutive = false;   // points run down a column first
    bool alternate = false;      // every second row (or column) runs back
};

// A regular latitude/longitude field: ni x nj points from (west, south) in
// steps of (dx, dy) degrees, in the given scanning order, value f(lon, lat)
// at each point. edition 1 or 2; the parameter and level are set by the
// caller through the writer returned.
GribWriter regularField(int edition, int ni, int nj, double west, double south, double dx, double dy,
                        const GribScanning &scanning, const std::function<double(double, double)> &f);

// The values of f at the points of a regular grid in scanning order, for
// fields whose coordinates the caller computes.
std::vector<double> inScanningOrder(const std::vector<double> &lons, const std::vector<double> &lats,
                                    const GribScanning &scanning, const std::function<double(double, double)> &f);

// Appends each field to path; false (with the reason on standard error) when ecCodes refused one.
bool writeFields(const std::string &path, const std::vector<GribWriter> &fields);
