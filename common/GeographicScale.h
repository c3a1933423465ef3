#pragma once

#include <cmath>

// Directions of a flow on the sphere drawn in the longitude-latitude plane.
//
// An eastward/northward velocity (u, v) at latitude phi moves a particle by
// u / cos(phi) degrees of longitude for every v degrees of latitude, so in
// the plane of a longitude-latitude grid it points along (u / cos(phi), v).
// Towards a pole cos(phi) reaches 0: the factor is capped at maxFactor
// (reached about 0.06 degrees from a pole, and at the pole itself), so no
// direction there divides by zero or becomes infinite. A latitude that is
// not a number, or beyond a pole, takes the cap too.
struct GeographicScale
{
    static constexpr double maxFactor = 1000.0;

    // 1 / cos(latitude), at most maxFactor.
    static float eastwardFactor(double latitudeDegrees)
    {
        const double pi = 3.14159265358979323846;
        const double cosine = std::cos(latitudeDegrees * (pi / 180.0));
        if (!(cosine > 1.0 / maxFactor))
            return float(maxFactor);
        return float(1.0 / cosine);
    }
};
