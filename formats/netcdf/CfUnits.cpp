/*
 * Sorts coordinate units into longitude, latitude, pressure and length by comparing the text with
 * fixed lists of spellings. Apart from lower(), the public functions pass the text through plain()
 * first, so the entries of the lists must stay in lower case to match. Nothing is parsed: a
 * spelling outside the lists, such as "100 m", is of no kind.
 */
#include "formats/netcdf/CfUnits.h"

#include <cctype>
#include <initializer_list>

namespace {

bool isOneOf(const std::string &text, std::initializer_list<const char *> choices)
{
    for (const char *choice : choices) {
        if (text == choice)
            return true;
    }
    return false;
}

// The units text with its spaces at the ends dropped, in lower case.
std::string plain(const std::string &units)
{
    const std::size_t first = units.find_first_not_of(" \t");
    const std::size_t last = units.find_last_not_of(" \t");
    // Empty or all-blank text has no first character to keep; the empty string returned matches no
    // list.
    return first == std::string::npos ? std::string() : CfUnits::lower(units.substr(first, last - first + 1));
}

} // namespace

std::string CfUnits::lower(std::string text)
{
    // tolower() is undefined for negative values other than EOF, which a plain char beyond ASCII
    // may be, hence the cast.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool CfUnits::isLongitude(const std::string &units)
{
    // "degreee" and "degreese" are degreeE and degreesE in lower case, not misspellings.
    return isOneOf(plain(units), {"degrees_east", "degree_east", "degree_e", "degrees_e", "degreee", "degreese"});
}

bool CfUnits::isLatitude(const std::string &units)
{
    return isOneOf(plain(units), {"degrees_north", "degree_north", "degree_n", "degrees_n", "degreen", "degreesn"});
}

bool CfUnits::isPressure(const std::string &units)
{
    return isOneOf(plain(units), {"pa", "hpa", "kpa", "mpa", "mbar", "mb", "millibar", "millibars", "bar", "bars",
                                  "dbar", "decibar", "decibars", "atm", "pascal", "pascals", "hectopascal",
                                  "hectopascals"});
}

bool CfUnits::isLength(const std::string &units)
{
    // metresPer() gives 0 for anything that is not a length, so one set of lists serves both.
    return metresPer(units) > 0.0;
}

double CfUnits::metresPer(const std::string &units)
{
    const std::string text = plain(units);
    if (isOneOf(text, {"m", "meter", "meters", "metre", "metres"}))
        return 1.0;
    if (isOneOf(text, {"km", "kilometer", "kilometers", "kilometre", "kilometres"}))
        return 1000.0;
    if (isOneOf(text, {"cm", "centimeter", "centimeters", "centimetre", "centimetres"}))
        return 0.01;
    if (isOneOf(text, {"mm", "millimeter", "millimeters", "millimetre", "millimetres"}))
        return 0.001;
    if (isOneOf(text, {"ft", "foot", "feet"}))
        return 0.3048;
    // Two parts in a million longer than the international foot, which makes 0.6 m at a coordinate
    // of 1,000,000 feet.
    if (isOneOf(text, {"us_survey_foot", "us_survey_feet"}))
        return 1200.0 / 3937.0;
    return 0.0;
}
