/*
 * Writes a netCDF file of made-up hourly wind on a regular longitude-latitude grid, with a land
 * mask and missing values over land. The header is defined first, then the coordinates and the
 * mask are written, then one record of time, u and v per timestep. A single success flag runs
 * through all steps: after the first failure the remaining writes are skipped, but the file is
 * still closed.
 */
#include "GlobalWindSample.h"

#include <netcdf.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace {

const double pi = 3.14159265358979323846;
// Serves both as the _FillValue attribute and as the value stored on land; the two must be equal
// for a reader to recognise the nodes as missing.
const float fill = 1.0e20f;

// Two blob continents: one in the west, one in the south-east.
bool isLand(double lon, double lat)
{
    // Inside an ellipse with half-axes rLon and rLat, in degrees. The first blob spans longitudes
    // 225 to 295 and the second 105 to 155, so neither needs wrapping at 360.
    const auto blob = [](double dLon, double dLat, double rLon, double rLat) {
        return (dLon * dLon) / (rLon * rLon) + (dLat * dLat) / (rLat * rLat) < 1.0;
    };
    return blob(lon - 260.0, lat - 40.0, 35.0, 25.0) || blob(lon - 130.0, lat + 25.0, 25.0, 18.0);
}

bool check(int status, const std::string &path)
{
    if (status == NC_NOERR)
        return true;
    std::cerr << "+ Cannot write '" << path << "': " << nc_strerror(status) << std::endl;
    return false;
}

} // namespace

bool writeGlobalWind(const std::string &path, int lonCount, int latCount, int timesteps)
{
    int file = -1;
    // NC_CLOBBER replaces an existing file. If creation fails there is no open file, so returning
    // here skips nc_close().
    if (!check(nc_create(path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &file), path))
        return false;
    int timeDim, latDim, lonDim, timeVar, latVar, lonVar, uVar, vVar, maskVar;
    const auto text = [&](int var, const char *name, const char *value) {
        return nc_put_att_text(file, var, name, std::string(value).size(), value) == NC_NOERR;
    };
    // The unlimited dimension grows as records are written; the classic format wants it first in a
    // variable's dimensions, hence the order in dims3.
    bool ok = check(nc_def_dim(file, "time", NC_UNLIMITED, &timeDim), path)
           && check(nc_def_dim(file, "lat", static_cast<size_t>(latCount), &latDim), path)
           && check(nc_def_dim(file, "lon", static_cast<size_t>(lonCount), &lonDim), path);
    int dims3[3] = {timeDim, latDim, lonDim};
    int dims2[2] = {latDim, lonDim};
    // Order matters: each nc_def_var() fills the id that the following attributes use, and
    // nc_enddef() ends define mode, without which the data writes below would fail.
    ok = ok && nc_def_var(file, "time", NC_DOUBLE, 1, &timeDim, &timeVar) == NC_NOERR
         && text(timeVar, "units", "hours since 2024-01-01 00:00:00") && text(timeVar, "calendar", "standard")
         && nc_def_var(file, "lat", NC_FLOAT, 1, &latDim, &latVar) == NC_NOERR
         && text(latVar, "units", "degrees_north") && text(latVar, "standard_name", "latitude")
         && nc_def_var(file, "lon", NC_FLOAT, 1, &lonDim, &lonVar) == NC_NOERR
         && text(lonVar, "units", "degrees_east") && text(lonVar, "standard_name", "longitude")
         && nc_def_var(file, "u", NC_FLOAT, 3, dims3, &uVar) == NC_NOERR
         && text(uVar, "standard_name", "eastward_wind") && text(uVar, "units", "m s-1")
         && nc_put_att_float(file, uVar, "_FillValue", NC_FLOAT, 1, &fill) == NC_NOERR
         && nc_def_var(file, "v", NC_FLOAT, 3, dims3, &vVar) == NC_NOERR
         && text(vVar, "standard_name", "northward_wind") && text(vVar, "units", "m s-1")
         && nc_put_att_float(file, vVar, "_FillValue", NC_FLOAT, 1, &fill) == NC_NOERR
         && nc_def_var(file, "land_mask", NC_BYTE, 2, dims2, &maskVar) == NC_NOERR
         && text(maskVar, "long_name", "land (1) or sea (0)") && nc_enddef(file) == NC_NOERR;
    std::vector<float> lons(static_cast<size_t>(lonCount));
    std::vector<float> lats(static_cast<size_t>(latCount));
    // The end point is left out because 360 is the same meridian as 0: four columns give 0, 90,
    // 180 and 270.
    for (int i = 0; i < lonCount; ++i)
        lons[static_cast<size_t>(i)] = static_cast<float>(360.0 * i / lonCount);
    // Both poles are included: five rows give -90, -45, 0, 45 and 90. latCount must be at least 2,
    // as the step divides by latCount - 1.
    for (int j = 0; j < latCount; ++j)
        lats[static_cast<size_t>(j)] = static_cast<float>(-90.0 + 180.0 * j / (latCount - 1));
    ok = ok && nc_put_var_float(file, lonVar, lons.data()) == NC_NOERR
         && nc_put_var_float(file, latVar, lats.data()) == NC_NOERR;
    const size_t nodes = static_cast<size_t>(lonCount) * static_cast<size_t>(latCount);
    std::vector<signed char> mask(nodes);
    for (int j = 0; j < latCount; ++j) {
        for (int i = 0; i < lonCount; ++i)
            mask[static_cast<size_t>(j) * lonCount + i] = isLand(lons[static_cast<size_t>(i)], lats[static_cast<size_t>(j)]) ? 1 : 0;
    }
    ok = ok && nc_put_var_schar(file, maskVar, mask.data()) == NC_NOERR;
    std::vector<float> u(nodes);
    std::vector<float> v(nodes);
    for (int t = 0; ok && t < timesteps; ++t) {
        const double hours = t;
        // One full turn in 24 timesteps. With four waves around the globe the pattern moves east
        // by 90 degrees a day, so 22.5 degrees in 6 hours.
        const double phase = 2.0 * pi * hours / 24.0;
        for (int j = 0; j < latCount; ++j) {
            const double phi = lats[static_cast<size_t>(j)] * pi / 180.0;
            for (int i = 0; i < lonCount; ++i) {
                const size_t n = static_cast<size_t>(j) * lonCount + i;
                const double lambda = lons[static_cast<size_t>(i)] * pi / 180.0;
                if (mask[n]) {
                    u[n] = v[n] = fill;
                    continue;
                }
                // Trade winds, westerlies and polar easterlies, with travelling waves.
                const double zonal = -8.0 * std::cos(3.0 * phi) * std::cos(phi) + 3.0;
                // The zonal part is -5 at the equator and 7 at 60 degrees north or south. The wave
                // fades to zero at the poles, and the whole number 4 lets it join up without a
                // jump where the longitudes wrap.
                const double wave = 6.0 * std::cos(phi) * std::sin(4.0 * lambda - phase);
                u[n] = static_cast<float>(zonal + 0.5 * wave * std::sin(2.0 * phi));
                v[n] = static_cast<float>(wave * std::cos(phi));
            }
        }
        // Selects one whole latitude-longitude slice at record t; writing at that index extends
        // the time dimension.
        const size_t start[3] = {static_cast<size_t>(t), 0, 0};
        const size_t count[3] = {1, static_cast<size_t>(latCount), static_cast<size_t>(lonCount)};
        const size_t at = static_cast<size_t>(t);
        ok = nc_put_var1_double(file, timeVar, &at, &hours) == NC_NOERR
             && nc_put_vara_float(file, uVar, start, count, u.data()) == NC_NOERR
             && nc_put_vara_float(file, vVar, start, count, v.data()) == NC_NOERR;
    }
    // Closes after a failure too, so the handle is released. The status is kept because closing
    // flushes buffered data and can fail even when the writes succeeded.
    const int closed = nc_close(file);
    if (!ok) {
        std::cerr << "+ Cannot write '" << path << "'." << std::endl;
        return false;
    }
    return check(closed, path);
}
