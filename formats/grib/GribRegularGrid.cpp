/*
 * Turns the grid keys of a GRIB message into ascending column longitudes and row latitudes, plus a
 * table that says at which node each point of the message belongs. Reading comes first and does
 * the checking; scattering then needs only that table and the two axes, so one geometry can serve
 * many fields on the same grid. The scan order of the message is dealt with once, while the table
 * is built, and decoded values are simply written through it.
 */
#include "formats/grib/GribRegularGrid.h"

#include "formats/grib/GribHandle.h"

#include <eccodes.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Larger grids are refused before anything is allocated: a header may claim any size.
const long largestAxis = 1 << 20;
// Together with the extra column of a global field this keeps node numbers well within the 32 bits
// of a place entry.
const long largestGrid = 1L << 29;

} // namespace

// Checks the sizes, lays out longitudes and latitudes, then numbers the nodes. The axes are filled
// before the last checks, so after a false return the object may hold half a grid and must not be
// used.
bool GribRegularGrid::read(const GribHandle &handle, std::string &problem)
{
    long ni = 0;
    long nj = 0;
    std::string type;
    handle.getString("gridType", type);
    // The axis limits are tested before the product, so ni * nj is at most 2^40 when it is
    // compared. At least two points per axis keep the divisions by ni - 1 and nj - 1 defined.
    if (!handle.getLong("Ni", ni) || !handle.getLong("Nj", nj) || ni < 2 || nj < 2 || ni > largestAxis
        || nj > largestAxis || ni * nj > largestGrid) {
        problem = "its " + type + " grid has " + std::to_string(ni) + " x " + std::to_string(nj)
                + " points; a grid needs at least 2 x 2 and at most 2^29.";
        return false;
    }
    // Absent scan keys mean west to east, north to south, rows consecutive.
    const bool iNegative = handle.longOr("iScansNegatively", 0) != 0;
    const bool jPositive = handle.longOr("jScansPositively", 0) != 0;
    const bool jConsecutive = handle.longOr("jPointsAreConsecutive", 0) != 0;
    const bool alternate = handle.longOr("alternativeRowScanning", 0) != 0;
    double latFirst = 0.0, latLast = 0.0, lonFirst = 0.0, lonLast = 0.0;
    if (!handle.getDouble("latitudeOfFirstGridPointInDegrees", latFirst)
        || !handle.getDouble("latitudeOfLastGridPointInDegrees", latLast)
        || !handle.getDouble("longitudeOfFirstGridPointInDegrees", lonFirst)
        || !handle.getDouble("longitudeOfLastGridPointInDegrees", lonLast)) {
        problem = "its " + type + " grid does not say where its first and last points lie.";
        return false;
    }

    // Longitudes: evenly spaced from the western edge eastward.
    double west = iNegative ? lonLast : lonFirst;
    double east = iNegative ? lonFirst : lonLast;
    // A grid from 180 to 179 degrees crosses the antimeridian: east becomes 539, and 360 columns
    // are 1 degree apart.
    while (east <= west)
        east += 360.0;
    // The small allowance keeps a span of exactly 360 degrees, where the message itself repeats
    // its first meridian.
    while (east - west > 360.0 + 1e-6)
        east -= 360.0;
    const double spacing = (east - west) / static_cast<double>(ni - 1);
    // Columns 0 to 359 at 1 degree make 360 * 1 = 360, so the field closes and gets a 361st
    // column. Columns 0 to 360 make 361, which is off by more than half a spacing, so nothing is
    // added.
    wraps = std::fabs(spacing * static_cast<double>(ni) - 360.0) < spacing * 0.5;
    columnXs.clear();
    for (long i = 0; i < ni + (wraps ? 1 : 0); ++i)
        columnXs.push_back(static_cast<float>(west + spacing * static_cast<double>(i)));

    // Latitudes: evenly spaced, or the Gaussian ones between the first and last.
    const double south = std::min(latFirst, latLast);
    const double north = std::max(latFirst, latLast);
    rowYs.clear();
    if (type == "regular_gg") {
        long n = 0;
        if (!handle.getLong("N", n) || n < 1 || n > largestAxis) {
            problem = "its Gaussian grid has no valid number N of latitudes between pole and equator.";
            return false;
        }
        std::vector<double> gaussian(static_cast<std::size_t>(2 * n));
        if (codes_get_gaussian_latitudes(n, gaussian.data()) != CODES_SUCCESS) {
            problem = "the Gaussian latitudes of N = " + std::to_string(n) + " cannot be computed.";
            return false;
        }
        // The first and last latitudes in a header are rounded to a few decimals.
        const double tolerance = 1e-3 + 90.0 / static_cast<double>(4 * n);
        // ecCodes lists the latitudes from north to south, so walking backwards gives ascending
        // rows. The tolerance is about a quarter of the row spacing: for N = 80 some 0.28 of 1.125
        // degrees, too little to let in a neighbouring row.
        for (auto at = gaussian.rbegin(); at != gaussian.rend(); ++at) {
            if (*at >= south - tolerance && *at <= north + tolerance)
                rowYs.push_back(static_cast<float>(*at));
        }
        if (static_cast<long>(rowYs.size()) != nj) {
            problem = "its Gaussian grid of N = " + std::to_string(n) + " has " + std::to_string(rowYs.size())
                    + " latitudes from " + std::to_string(south) + " to " + std::to_string(north) + ", not Nj = "
                    + std::to_string(nj) + ".";
            return false;
        }
    } else {
        for (long j = 0; j < nj; ++j)
            rowYs.push_back(static_cast<float>(south + (north - south) * static_cast<double>(j) / static_cast<double>(nj - 1)));
    }
    // Equal first and last latitudes, or rows so close that they round to the same float, end
    // here. The negated comparison also turns away NaN.
    for (std::size_t k = 1; k < rowYs.size(); ++k) {
        if (!(rowYs[k] > rowYs[k - 1])) {
            problem = "its latitudes do not increase from one row to the next.";
            return false;
        }
    }
    for (std::size_t k = 1; k < columnXs.size(); ++k) {
        if (!(columnXs[k] > columnXs[k - 1])) {
            problem = "its longitudes do not increase from one column to the next.";
            return false;
        }
    }

    // Where each point of the message goes.
    const std::size_t columns = columnXs.size();
    // One entry per point of the message; the repeated column has none and is filled by scatter().
    place.resize(static_cast<std::size_t>(ni * nj));
    for (long p = 0; p < ni * nj; ++p) {
        long i = jConsecutive ? p / nj : p % ni;
        long j = jConsecutive ? p % nj : p / ni;
        // Alternate rows (or columns, when those are consecutive) run back.
        if (alternate && (jConsecutive ? i : j) % 2 == 1) {
            if (jConsecutive)
                j = nj - 1 - j;
            else
                i = ni - 1 - i;
        }
        // With ni = 4, nj = 3 and the default scan, point 5 has i = 1 and j = 1, so it goes to row
        // 1, column 1: node 5, or node 6 when a fifth column closes the globe.
        const long column = iNegative ? ni - 1 - i : i;
        const long row = jPositive ? j : nj - 1 - j;
        place[static_cast<std::size_t>(p)] = static_cast<std::uint32_t>(static_cast<std::size_t>(row) * columns
                                                                       + static_cast<std::size_t>(column));
    }
    return true;
}

// The target must hold rows times columns floats, the repeated column included. Values beyond the
// grid's points are ignored.
void GribRegularGrid::scatter(const double *values, std::size_t count, bool hasMissing, double missing,
                              float *target) const
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::size_t n = std::min(count, place.size());
    for (std::size_t p = 0; p < n; ++p) {
        const double value = values[p];
        target[place[p]] = hasMissing && value == missing ? nan : static_cast<float>(value);
    }
    // A message with too few values leaves NaN at the remaining nodes instead of whatever the
    // target held before.
    for (std::size_t p = n; p < place.size(); ++p)
        target[place[p]] = nan;
    if (wraps) {
        // This has to follow the loops above, since it copies values they have just written.
        const std::size_t columns = columnXs.size();
        for (std::size_t row = 0; row < rowYs.size(); ++row)
            target[row * columns + columns - 1] = target[row * columns];
    }
}
