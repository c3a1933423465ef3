/*
 * Interpolates a longitude and latitude between four grid nodes by summing their weighted
 * directions as 3D vectors and turning the sum back into angles. Nodes at longitudes 179 and -179
 * thus average to half a turn, not to 0.
 */
#include "dataset/NodeLocations.h"

#include <cmath>
#include <utility>

NodeLocations::NodeLocations(std::vector<float> longitudes, std::vector<float> latitudes)
    : longitudes(std::move(longitudes)),
      latitudes(std::move(latitudes))
{
    // Unequal lengths leave the object empty, so a later at() fails instead of pairing the wrong
    // values.
    if (this->longitudes.size() != this->latitudes.size()) {
        this->longitudes.clear();
        this->latitudes.clear();
    }
}

bool NodeLocations::at(const int corners[4], const float weights[4], double &longitude, double &latitude) const
{
    const double radians = std::acos(-1.0) / 180.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double heaviest = -1.0;
    int nearest = -1;
    for (int k = 0; k < 4; ++k) {
        const double weight = weights[k];
        // Skipping comes before the index and NaN checks, so a corner without weight may be
        // missing or lack a location.
        if (weight == 0.0)
            continue;
        const int node = corners[k];
        if (node < 0 || static_cast<std::size_t>(node) >= longitudes.size())
            return false;
        const double lon = longitudes[static_cast<std::size_t>(node)] * radians;
        const double lat = latitudes[static_cast<std::size_t>(node)] * radians;
        if (!std::isfinite(lon) || !std::isfinite(lat))
            return false;
        x += weight * std::cos(lat) * std::cos(lon);
        y += weight * std::cos(lat) * std::sin(lon);
        z += weight * std::sin(lat);
        if (weight > heaviest) {
            heaviest = weight;
            nearest = node;
        }
    }
    if (nearest < 0)
        return false;
    if (heaviest >= 1.0) {
        // On a node: its own location, as the file's mapping gives it.
        longitude = longitudes[static_cast<std::size_t>(nearest)];
        latitude = latitudes[static_cast<std::size_t>(nearest)];
        return true;
    }
    // atan2 depends only on ratios, so the shortened sum needs no normalizing. Longitudes computed
    // here lie within -180 to 180, while one taken from a node keeps the file's range.
    const double horizontal = std::hypot(x, y);
    latitude = std::atan2(z, horizontal) / radians;
    // At a pole every longitude is right: keep the nearest corner's.
    longitude = horizontal > 1e-12 ? std::atan2(y, x) / radians : longitudes[static_cast<std::size_t>(nearest)];
    return true;
}
