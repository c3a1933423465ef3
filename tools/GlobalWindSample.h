#pragma once

#include <string>

// Writes a synthetic global wind as a CF NetCDF file (64-bit offset): u and v
// (m s-1) on a lon/lat grid of lonCount x latCount nodes covering the globe
// (longitudes 0 to 360 - step, latitudes -90 to 90), timesteps hourly over a
// day from 2024-01-01, and a land mask; the wind is missing (_FillValue) over
// land. Returns false, with a "+ " line on standard error, when it fails.
bool writeGlobalWind(const std::string &path, int lonCount, int latCount, int timesteps);
