#pragma once

#include <string>

// What a CF `units` text says of a coordinate: the kinds of unit the readers
// tell axes apart by, compared without regard to case.
struct CfUnits
{
    static std::string lower(std::string text);
    // degrees_east and its variants (degree_E, degreesE, …).
    static bool isLongitude(const std::string &units);
    // degrees_north and its variants.
    static bool isLatitude(const std::string &units);
    // Pa, hPa, mbar, bar, atm, dbar, … (a pressure level).
    static bool isPressure(const std::string &units);
    // m, km, cm, metres, feet, … (a height, a depth, or projection coordinates).
    static bool isLength(const std::string &units);
    // Metres per unit of a length unit (1000 for km); 0 when it is none.
    static double metresPer(const std::string &units);
};
