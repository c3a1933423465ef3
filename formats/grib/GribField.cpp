/*
 * Turns a GRIB message's header into values and text keys by which fields can be compared.
 * describePlace gathers the level, member, times and both keys; describeParameter looks up the
 * names and units, which takeParameter can copy from another field instead. Times are whole
 * minutes since 1970-01-01, so they order and subtract as plain integers, and timeText turns them
 * back into a calendar date. Both describing methods return false when a required key cannot be
 * read, leaving the fields set so far in place.
 */
#include "formats/grib/GribField.h"

#include "dataset/CfTime.h"
#include "formats/grib/GribHandle.h"

#include <cmath>

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long year, long long month, long long day)
{
    // Years are counted from March, which puts the leap day at the end: January and February
    // belong to the year before. 1970-01-01 gives year 1969, era 4, year of era 369, day of year
    // 306 and day of era 135080; 4 * 146097 + 135080 - 719468 is 0.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first: year -1 falls in
    // era -1, not 0.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(long long days, long long &year, int &month, int &day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    // Takes out the leap days so far, so that dividing by 365 does not run into the next year: day
    // 135080 becomes 134991, which is year 369.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2);
}

} // namespace

// date is read as YYYYMMDD and time as HHMM: 19700102 and 130 give 1440 + 60 + 30 = 1530.
long long GribField::minutesOf(long date, long time)
{
    const long long year = date / 10000;
    const long long month = (date / 100) % 100;
    const long long day = date % 100;
    return daysFromCivil(year, month, day) * 1440 + (time / 100) * 60 + time % 100;
}

std::string GribField::timeText(long long minutes)
{
    long long days = minutes / 1440;
    long long rest = minutes % 1440;
    // The remainder takes the sign of the dividend: -30 minutes becomes day -1 with 1410 minutes
    // left, 1969-12-31 23:30.
    if (rest < 0) {
        rest += 1440;
        --days;
    }
    CfDateTime when;
    civilFromDays(days, when.year, when.month, when.day);
    when.hour = static_cast<int>(rest / 60);
    when.minute = static_cast<int>(rest % 60);
    return CfTime::format(when);
}

bool GribField::describePlace(const GribHandle &handle)
{
    long date = 0;
    long time = 0;
    if (!handle.getLong("numberOfValues", points) || !handle.getString("gridType", gridType))
        return false;
    edition = handle.longOr("edition", 0);
    parameterKey = std::to_string(edition);
    const char *const edition2[] = {"discipline", "parameterCategory", "parameterNumber", "productDefinitionTemplateNumber",
                                    "typeOfStatisticalProcessing", "typeOfFirstFixedSurface", "scaleFactorOfFirstFixedSurface",
                                    "scaledValueOfFirstFixedSurface", "typeOfSecondFixedSurface",
                                    "scaleFactorOfSecondFixedSurface", "scaledValueOfSecondFixedSurface", "centre",
                                    "tablesVersion", "localTablesVersion", "localDefinitionNumber", "aerosolType",
                                    "constituentType", "typeOfWavelengthInterval", "scaledValueOfFirstWavelength"};
    const char *const edition1[] = {"table2Version", "indicatorOfParameter", "indicatorOfTypeOfLevel", "level",
                                    "topLevel", "bottomLevel", "timeRangeIndicator", "centre", "localDefinitionNumber",
                                    "subCentre"};
    // Each key adds exactly one number, with -1 as the fallback, so parameter keys line up
    // position by position; the leading edition keeps the two lists apart.
    if (edition == 2) {
        for (const char *key : edition2)
            parameterKey += " " + std::to_string(handle.longOr(key, -1));
    } else {
        for (const char *key : edition1)
            parameterKey += " " + std::to_string(handle.longOr(key, -1));
    }
    long top = 0;
    long bottom = 0;
    if (handle.getLong("topLevel", top) && handle.getLong("bottomLevel", bottom) && top != bottom) {
        level = static_cast<double>(top);
        bottomLevel = static_cast<double>(bottom);
    } else {
        level = bottomLevel = handle.doubleOr("level", 0.0);
    }
    // Only ensemble products have a member: the key exists in other
    // headers too (ECMWF's GRIB 1 local section), with an ensemble of none.
    long number = -1;
    if (handle.longOr("numberOfForecastsInEnsemble", 0) > 0
        && (handle.getLong("perturbationNumber", number) || handle.getLong("number", number)))
        member = number;
    if (!handle.getLong("validityDate", date) || !handle.getLong("validityTime", time))
        return false;
    // Converted now, because date and time are reused for the reference time.
    validMinutes = minutesOf(date, time);
    if (!handle.getLong("dataDate", date) || !handle.getLong("dataTime", time))
        return false;
    referenceMinutes = minutesOf(date, time);
    gridKey = gridType + " " + std::to_string(points);
    if (gridType == "regular_ll" || gridType == "regular_gg") {
        // By geometry, so that GRIB 1 and GRIB 2 fields on one grid match.
        for (const char *key : {"Ni", "Nj", "N", "iScansNegatively", "jScansPositively", "jPointsAreConsecutive",
                                "alternativeRowScanning"})
            gridKey += " " + std::to_string(handle.longOr(key, 0));
        // Angles are rounded to ten-thousandths of a degree, so 0.25 and 0.250001 both give 2500.
        for (const char *key : {"latitudeOfFirstGridPointInDegrees", "longitudeOfFirstGridPointInDegrees",
                                "latitudeOfLastGridPointInDegrees", "longitudeOfLastGridPointInDegrees"})
            gridKey += " " + std::to_string(std::lround(handle.doubleOr(key, 0.0) * 1e4));
    } else {
        std::string md5;
        handle.getString("md5GridSection", md5);
        gridKey += " " + std::to_string(edition) + " " + md5;
    }
    gridRelative = handle.longOr("uvRelativeToGrid", 0) == 1;
    return true;
}

bool GribField::describeParameter(const GribHandle &handle)
{
    if (!handle.getString("shortName", shortName))
        return false;
    paramId = handle.longOr("paramId", 0);
    name = handle.stringOr("name", shortName);
    units = handle.stringOr("units", std::string());
    if (units == "unknown")
        units.clear();
    typeOfLevel = handle.stringOr("typeOfLevel", "unknown");
    return true;
}

// Copies exactly what describeParameter sets, so a field added there has to be added here too.
// Place, times and keys stay this field's own.
void GribField::takeParameter(const GribField &other)
{
    shortName = other.shortName;
    paramId = other.paramId;
    name = other.name;
    units = other.units;
    typeOfLevel = other.typeOfLevel;
}
