#pragma once

#include <string>

// A date and time of day as a calendar counts it.
struct CfDateTime
{
    // The year as written in dates of the calendar: in julian and standard
    // there is no year 0 (1 BC is year -1); proleptic_gregorian and the
    // idealised calendars count astronomically (0 is the year before 1).
    long long year = 1;
    int month = 1;        // 1 to 12
    int day = 1;          // 1 to the length of the month in the calendar
    int hour = 0;         // 0 to 23
    int minute = 0;       // 0 to 59
    int second = 0;       // 0 to 59 (leap seconds are not counted, as in CF)
    int millisecond = 0;  // 0 to 999
};

// Decodes CF time coordinates: a numeric value with units such as
// "days since 1900-01-01" and a calendar becomes a date and time.
//
// Units are "<unit> since <reference date-time>", read case-insensitively:
//   unit: microseconds, milliseconds, seconds, minutes, hours, days, weeks in
//         their usual spellings (second, seconds, sec, secs, s; minute, min,
//         mins; hour, hr, hrs, h; day, d; msec, ms; usec, us; ...). Months
//         are 30 days and allowed only in the 360_day calendar; years are
//         refused (their length is not fixed: CF advises against them).
//   reference: Y-M[-D] with an optional sign on the year, one or more digits
//         per field (at most nine significant ones in the year), then optionally a time h[:m[:s[.fraction]]]
//         after blanks or a "T", then optionally a time zone: Z, UTC, GMT or
//         an offset such as +05:30, +0530, +530, -6 or -6:00. The reference is
//         local time at that offset; decoded times are in UTC.
// Examples: "days since 1900-01-01", "hours since 1900-01-01 00:00:0.0",
// "seconds since 2000-1-1T00:00:00Z", "minutes since 1970-01-01 00:00 +05:30".
//
// Calendars (the CF attribute value, case-insensitive, blanks ignored):
//   standard, gregorian  Julian before 1582-10-15, Gregorian from then on;
//                        1582-10-04 is followed by 1582-10-15.
//   proleptic_gregorian  Gregorian for all dates.
//   julian               Julian for all dates (every fourth year is leap).
//   noleap, 365_day      every year 365 days.
//   all_leap, 366_day    every year 366 days.
//   360_day              twelve months of 30 days.
// An empty calendar (no attribute) means standard; other names are refused. A reference
// date that does not exist in the calendar (1900-02-29 in noleap, year 0 in
// julian and standard, 1582-10-10 in standard) is refused too.
//
// Decoding keeps millisecond precision: the offset from the reference is
// rounded to the nearest millisecond. Values whose offset exceeds 10^18 ms
// (about 31 million years) are refused, as are NaN and infinities.
//
// Display text: "YYYY-MM-DD hh:mm", then ":ss" when the seconds or
// milliseconds are not zero, then ".mmm" when the milliseconds are not zero,
// e.g. "2021-03-04 06:00", "2021-03-04 06:00:30", "2021-03-04 06:00:30.250".
// Years have at least four digits and a leading "-" when negative
// ("-0044-03-15").
//
// Nothing here throws or prints: failures are returned as messages (one line,
// without a console prefix, quoting the offending text) for the caller to
// report with the file and variable names.
class CfTime
{
public:
    enum class Calendar { Standard, ProlepticGregorian, Julian, NoLeap, AllLeap, Day360 };

    // Reads units and calendar; isValid() tells whether they can be decoded
    // and error() why not.
    explicit CfTime(const std::string &units, const std::string &calendar = std::string());

    bool isValid() const { return errorText.empty(); }
    const std::string &error() const { return errorText; }
    Calendar calendar() const { return calendarKind; }

    // The date and time value units after the reference. Returns false and
    // sets *error (when given) when the decoder is not valid or the value is
    // not finite or too far from the reference.
    bool decode(double value, CfDateTime &dateTime, std::string *error = nullptr) const;

    // The display text of value: its date and time when it decodes, else
    // plainText(value, units).
    std::string text(double value) const;

    // True when units have the form "<word> since <...>": the value is meant
    // as a date, whether or not the rest can be read (the constructor says).
    static bool isTimeUnits(const std::string &units);

    // The display text of a date and time (format above).
    static std::string format(const CfDateTime &dateTime);

    // A value that is not a date, e.g. simulation time in "seconds": the
    // shortest text that reads back as the same double, with a decimal point
    // in every locale, in plain decimals from 0.00001 to below 10^15 and in
    // scientific notation beyond, followed by a blank and the units when
    // there are any ("3600 s", "0.25 days", "1e+20 seconds", "nan s").
    // Control characters in the units become "?" so that the text stays on
    // one line.
    static std::string plainText(double value, const std::string &units);

private:
    std::string unitsText;       // the units as given, for the plain text
    std::string errorText;       // empty when valid
    Calendar calendarKind = Calendar::Standard;
    long long unitMilliseconds = 0;  // length of one unit; 0 means one microsecond
    long long referenceDay = 0;      // day number of the reference in the calendar (UTC)
    long long referenceMillisecond = 0;  // time of day of the reference in ms (UTC), 0 to 86399999
};
