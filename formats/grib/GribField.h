#pragma once

#include <cstddef>
#include <string>

class GribHandle;

// What the header of one GRIB field says, as far as a dataset needs it:
// which variable it belongs to (parameter and type of level), where along
// its level, member and time it lies, and which grid it is on. Read from the
// header alone, never from the values.
struct GribField
{
    std::size_t index = 0;          // the field's number in its GribFile
    std::string shortName;          // "2t", "u"
    long paramId = 0;
    std::string name;               // "2 metre temperature"
    std::string units;              // "K"
    std::string typeOfLevel;        // "isobaricInhPa", "surface"
    double level = 0.0;             // the level, or the top of a layer
    double bottomLevel = 0.0;       // the bottom of a layer; level when not a layer
    long member = -1;               // ensemble member number, -1 outside an ensemble
    long long validMinutes = 0;     // validity time, minutes since 1970-01-01 00:00 UTC
    long long referenceMinutes = 0; // reference (analysis) time, the same
    std::string gridType;           // "regular_ll", "lambert", ...
    std::string gridKey;            // equal for fields on the same grid
    long points = 0;                // values in the field
    bool gridRelative = false;      // vector components along the grid's axes, not east/north
    long edition = 0;

    // The numbers in the header that decide the parameter, its names and
    // its type of level (ecCodes looks these up in its tables, which costs
    // far more than reading the header): fields with equal parameterKey get
    // the same parameter().
    std::string parameterKey;

    // Reads where the field lies (levels, member, times, grid) and its
    // parameterKey; false when the keys that place a field are not there.
    bool describePlace(const GribHandle &handle);
    // Reads the parameter, its names and units and the type of level.
    bool describeParameter(const GribHandle &handle);
    // Takes those of a field with the same parameterKey.
    void takeParameter(const GribField &other);
    bool isLayer() const { return bottomLevel != level; }

    // Minutes since 1970-01-01 00:00 of a GRIB date (YYYYMMDD) and time (hhmm).
    static long long minutesOf(long date, long time);
    // "2024-01-01 06:00".
    static std::string timeText(long long minutes);
};
