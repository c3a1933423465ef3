/*
 * Turns a numeric time value with units such as "hours since 1900-01-01" into a calendar date and
 * back to display text. The constructor does the parsing once: it settles the calendar, then the
 * unit length, then the reference date, and reduces them to a day number plus a millisecond of the
 * day in UTC. Decoding adds the value's offset in milliseconds to that pair and converts the
 * resulting day number to year, month and day. Between parsing and display, years are
 * astronomical, with a year 0; calendars without one are adjusted on the way in and on the way
 * out. A failure at any stage leaves a message that marks the object invalid, and display then
 * falls back to the bare number with its units.
 */
#include "dataset/CfTime.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

// Units and reference dates are read here rather than with libudunits2: it
// knows only the mixed Gregorian calendar, so the reference date of every
// other calendar would have to be read again here, and the few unit words CF
// allows for time do not warrant a library, its XML database and its
// messages on standard error.

namespace {

const long long millisecondsPerDay = 86400000;
// Offsets beyond this are refused; it keeps every sum below in range.
const double largestOffsetMilliseconds = 1e18;
// Years of a reference date have at most this many digits.
const int yearDigits = 9;

// Julian day number of the first Gregorian day in the standard calendar, 1582-10-15.
const long long gregorianSwitchDay = 2299161;

// Rounds towards minus infinity where / truncates towards zero, so times before the reference land
// in the earlier day or year: floorDiv(-1, 86400000) is -1, not 0.
long long floorDiv(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// For a positive b the result lies in 0 to b - 1 even when a is negative: floorMod(-1, 86400000)
// is 86399999, the last millisecond of the day before.
long long floorMod(long long a, long long b)
{
    return a - floorDiv(a, b) * b;
}

// Changes ASCII letters only and ignores the locale, so keywords compare the same everywhere;
// other bytes pass through unchanged.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string lowerCase(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = lower(c);
    return result;
}

// The result is a view into the caller's characters, not a copy, so it is valid only as long as
// they are.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Text from a file, fit to be quoted in a one-line message.
std::string printable(std::string_view text, size_t longest = 80)
{
    std::string result;
    // The cast matters where char is signed: without it bytes from 0x80 up, as in UTF-8 text,
    // would be negative and turn into "?".
    for (char c : text.substr(0, longest))
        result += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (text.size() > longest)
        result += "...";
    return result;
}

std::string quoted(std::string_view text)
{
    return "\"" + printable(text) + "\"";
}

// Gives one name per calendar for messages, so units read with "365_day" are reported as "noleap".
const char *calendarName(CfTime::Calendar calendar)
{
    switch (calendar) {
    case CfTime::Calendar::Standard: return "standard";
    case CfTime::Calendar::ProlepticGregorian: return "proleptic_gregorian";
    case CfTime::Calendar::Julian: return "julian";
    case CfTime::Calendar::NoLeap: return "noleap";
    case CfTime::Calendar::AllLeap: return "all_leap";
    case CfTime::Calendar::Day360: return "360_day";
    }
    return "";
}

// Leaves calendar untouched when the name is not in the table.
bool readCalendar(std::string_view text, CfTime::Calendar &calendar)
{
    const std::string name = lowerCase(trimmed(text));
    using C = CfTime::Calendar;
    const struct { const char *name; C calendar; } names[] = {
        {"", C::Standard}, {"standard", C::Standard}, {"gregorian", C::Standard},
        {"proleptic_gregorian", C::ProlepticGregorian}, {"julian", C::Julian},
        {"noleap", C::NoLeap}, {"365_day", C::NoLeap},
        {"all_leap", C::AllLeap}, {"366_day", C::AllLeap}, {"360_day", C::Day360}};
    for (const auto &entry : names) {
        if (name == entry.name) {
            calendar = entry.calendar;
            return true;
        }
    }
    return false;
}

// Lengths of the time units in milliseconds; 0 stands for a microsecond,
// -1 for a month and -2 for a year, whose lengths depend on the calendar.
long long unitLength(std::string_view word)
{
    const std::string name = lowerCase(word);
    const struct { const char *name; long long milliseconds; } units[] = {
        {"microseconds", 0}, {"microsecond", 0}, {"microsecs", 0}, {"microsec", 0},
        {"usecs", 0}, {"usec", 0}, {"us", 0},
        {"milliseconds", 1}, {"millisecond", 1}, {"millisecs", 1}, {"millisec", 1},
        {"msecs", 1}, {"msec", 1}, {"ms", 1},
        {"seconds", 1000}, {"second", 1000}, {"secs", 1000}, {"sec", 1000}, {"s", 1000},
        {"minutes", 60000}, {"minute", 60000}, {"mins", 60000}, {"min", 60000},
        {"hours", 3600000}, {"hour", 3600000}, {"hrs", 3600000}, {"hr", 3600000}, {"h", 3600000},
        {"days", millisecondsPerDay}, {"day", millisecondsPerDay}, {"d", millisecondsPerDay},
        {"weeks", 7 * millisecondsPerDay}, {"week", 7 * millisecondsPerDay},
        {"months", -1}, {"month", -1},
        {"years", -2}, {"year", -2}, {"yrs", -2}, {"yr", -2}};
    for (const auto &entry : units) {
        if (name == entry.name)
            return entry.milliseconds;
    }
    // Unknown words get their own negative code, apart from the month and year codes, so that the
    // constructor can word a different message for each.
    return -3;
}

// Splits "<word> since <rest>"; false when units do not have that form.
bool splitSince(std::string_view units, std::string_view &word, std::string_view &reference)
{
    // Both results are views into units, which must outlive them.
    units = trimmed(units);
    size_t end = 0;
    while (end < units.size() && !isBlank(units[end]))
        ++end;
    if (end == 0)
        return false;
    word = units.substr(0, end);
    std::string_view rest = units.substr(end);
    if (rest.empty() || !isBlank(rest.front()))
        return false;
    rest = trimmed(rest);
    if (rest.size() < 5 || lowerCase(rest.substr(0, 5)) != "since")
        return false;
    rest.remove_prefix(5);
    // A blank must follow "since", so "days since1900-01-01" is refused, while a bare "days since"
    // is accepted with an empty reference that ReferenceReader::read() then reports.
    if (!rest.empty() && !isBlank(rest.front()))
        return false;
    reference = trimmed(rest);
    return true;
}

bool isGregorianLeap(long long year)
{
    // Works for negative astronomical years as well, since a remainder of 0 does not depend on the
    // sign.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool isJulianLeap(long long year)
{
    return year % 4 == 0;
}

// Day of the year counted from March 1 (0 to 365), as the day-number formulas use it.
long long dayFromMarch(int month, int day)
{
    // Counting from March puts the leap day at the very end of the year, so month starts do not
    // depend on leap years. March is 0, January 10 and February 11.
    const int monthFromMarch = month > 2 ? month - 3 : month + 9;
    // The integer division reproduces the 31 and 30 day pattern of the months: April 1 gives (153
    // + 2) / 5 = 31, May 1 gives 308 / 5 = 61 and January 1 gives 1532 / 5 = 306.
    return (153 * monthFromMarch + 2) / 5 + day - 1;
}

// Inverse of dayFromMarch for 0 to 365. Day 306 gives (1530 + 2) / 153 = 10, which is January, and
// 306 - 306 + 1 = 1. The year is left to the caller, which must add 1 for January and February.
void dateFromMarch(long long dayOfYear, int &month, int &day)
{
    const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
}

// Julian day numbers of dates with astronomical years (year 0 is 1 BC).
long long gregorianDayNumber(long long year, int month, int day)
{
    // January and February belong to the year that began the previous March.
    year -= month <= 2;
    // The Gregorian pattern repeats every 400 years, or 146097 days. Rounding down keeps yearOfEra
    // in 0 to 399 for negative years too, which the truncating divisions below rely on.
    const long long era = floorDiv(year, 400);
    const long long yearOfEra = year - era * 400;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayFromMarch(month, day);
    // 1721120 is the day number of March 1 of year 0. For 2000-01-01 the year becomes 1999, era 4
    // and yearOfEra 399; dayOfEra is 145635 + 99 - 3 + 306 = 146037, and 584388 + 146037 + 1721120
    // = 2451545.
    return era * 146097 + dayOfEra + 1721120;
}

void gregorianDate(long long dayNumber, long long &year, int &month, int &day)
{
    const long long shifted = dayNumber - 1721120;
    const long long era = floorDiv(shifted, 146097);
    const long long dayOfEra = shifted - era * 146097;
    // Removes the leap days passed so far so that dividing by 365 gives the year. The last term
    // covers only the final day of an era: 146096 - 100 + 4 - 1 = 145999 gives 399, where without
    // it 146000 would give 400.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    dateFromMarch(dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100), month, day);
    // Undoes the March-based year. It has to come after dateFromMarch, which sets month.
    year = yearOfEra + era * 400 + (month <= 2);
}

long long julianDayNumber(long long year, int month, int day)
{
    year -= month <= 2;
    // No centuries to correct here, so one leap day every four years is enough. March 1 of year 0
    // is 1721118 in this calendar, two days below its Gregorian number.
    return 365 * year + floorDiv(year, 4) + dayFromMarch(month, day) + 1721118;
}

void julianDate(long long dayNumber, long long &year, int &month, int &day)
{
    const long long shifted = dayNumber - 1721118;
    // Four March-based years hold 1461 days. The + 3 places the boundaries: day 364 gives 1459 /
    // 1461 = 0, day 365 gives 1463 / 1461 = 1, and the leap day 1460 gives 5843 / 1461 = 3, still
    // in the fourth year.
    const long long marchYear = floorDiv(4 * shifted + 3, 1461);
    dateFromMarch(shifted - (365 * marchYear + floorDiv(marchYear, 4)), month, day);
    year = marchYear + (month <= 2);
}

// Entry month - 1 is the number of days before that month and entry 12 the length of the year, so
// the difference of neighbouring entries is a month's length.
const int noLeapMonthStarts[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
const int allLeapMonthStarts[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

// Day numbers of the idealised calendars count from the first day of year 0.
long long fixedYearDayNumber(const int *monthStarts, long long year, int month, int day)
{
    // month must be 1 to 12, as it indexes the table; checkedDate makes sure of that for reference
    // dates.
    return year * monthStarts[12] + monthStarts[month - 1] + day - 1;
}

void fixedYearDate(const int *monthStarts, long long dayNumber, long long &year, int &month, int &day)
{
    year = floorDiv(dayNumber, monthStarts[12]);
    const long long dayOfYear = dayNumber - year * monthStarts[12];
    month = 1;
    // Stops at the first month whose successor starts later. In noleap, day 59 passes the starts
    // 31 and 59 but not 90, giving March 1.
    while (month < 12 && dayOfYear >= monthStarts[month])
        ++month;
    day = int(dayOfYear - monthStarts[month - 1] + 1);
}

bool isBeforeGregorianSwitch(long long year, int month, int day)
{
    // Dates from 1582-10-05 to 1582-10-14 count as before the switch here; checkedDate has already
    // refused them for the standard calendar.
    return year < 1582 || (year == 1582 && (month < 10 || (month == 10 && day < 15)));
}

int monthLength(CfTime::Calendar calendar, long long year, int month)
{
    using C = CfTime::Calendar;
    switch (calendar) {
    case C::Day360: return 30;
    case C::NoLeap: return noLeapMonthStarts[month] - noLeapMonthStarts[month - 1];
    case C::AllLeap: return allLeapMonthStarts[month] - allLeapMonthStarts[month - 1];
    default: break;
    }
    // Outside February the real calendars share their month lengths with noleap.
    if (month != 2)
        return noLeapMonthStarts[month] - noLeapMonthStarts[month - 1];
    // year is astronomical. Comparing whole years is enough for the standard calendar, because
    // 1582 is not a leap year under either rule.
    const bool julianRule = calendar == C::Julian || (calendar == C::Standard && year < 1582);
    return (julianRule ? isJulianLeap(year) : isGregorianLeap(year)) ? 29 : 28;
}

// Day number of a valid date with an astronomical year.
long long dayNumber(CfTime::Calendar calendar, long long year, int month, int day)
{
    using C = CfTime::Calendar;
    switch (calendar) {
    case C::Standard:
        // The two formulas meet without a gap: 1582-10-04 gives 2299160 by the Julian one and
        // 1582-10-15 gives 2299161 by the Gregorian one.
        return isBeforeGregorianSwitch(year, month, day) ? julianDayNumber(year, month, day)
                                                          : gregorianDayNumber(year, month, day);
    case C::ProlepticGregorian: return gregorianDayNumber(year, month, day);
    case C::Julian: return julianDayNumber(year, month, day);
    case C::NoLeap: return fixedYearDayNumber(noLeapMonthStarts, year, month, day);
    case C::AllLeap: return fixedYearDayNumber(allLeapMonthStarts, year, month, day);
    case C::Day360: return year * 360 + (month - 1) * 30 + day - 1;
    }
    return 0;
}

// Inverse of dayNumber, to be called with the same calendar, since each calendar counts from its
// own origin. The year comes out astronomical; decode changes it to the written form.
void dateOfDay(CfTime::Calendar calendar, long long number, long long &year, int &month, int &day)
{
    using C = CfTime::Calendar;
    switch (calendar) {
    case C::Standard:
        if (number >= gregorianSwitchDay)
            gregorianDate(number, year, month, day);
        else
            julianDate(number, year, month, day);
        return;
    case C::ProlepticGregorian: gregorianDate(number, year, month, day); return;
    case C::Julian: julianDate(number, year, month, day); return;
    case C::NoLeap: fixedYearDate(noLeapMonthStarts, number, year, month, day); return;
    case C::AllLeap: fixedYearDate(allLeapMonthStarts, number, year, month, day); return;
    case C::Day360:
        year = floorDiv(number, 360);
        // Day 719 is in year 1 with 359 days left over, so the month is 359 / 30 + 1 = 12 and the
        // day 359 - 330 + 1 = 30.
        month = int((number - year * 360) / 30) + 1;
        day = int(number - year * 360 - (month - 1) * 30) + 1;
        return;
    }
}

bool hasYearZero(CfTime::Calendar calendar)
{
    return calendar != CfTime::Calendar::Standard && calendar != CfTime::Calendar::Julian;
}

// Reads the reference date-time; numbers are read digit by digit so that the
// locale plays no part.
class ReferenceReader
{
public:
    // Keeps a view of the text, and read() moves through it only once: neither the position nor
    // the fraction is reset, so each text needs a new reader.
    explicit ReferenceReader(std::string_view text) : text(text) {}

    // Fields of the reference as written; the time zone in minutes east of UTC.
    long long year = 0;
    // A reference without a day or a clock keeps these defaults, so "2000-01" means 2000-01-01
    // 00:00.
    long long month = 1, day = 1, hour = 0, minute = 0, second = 0;
    long long tenthMilliseconds = 0;  // fraction of the second, 0 to 10000
    long long zoneMinutes = 0;

    // Returns an empty string, or what is wrong with the text.
    std::string read()
    {
        if (text.empty())
            return "no reference date after \"since\"";
        // The sign is taken first because later a "-" is the separator between fields.
        const bool negative = accept('-');
        if (!negative)
            accept('+');
        int digits = 0;
        if (!number(year, &digits))
            return malformed();
        // The limit keeps the day number arithmetic far from overflow. Leading zeros do not count,
        // so "0000001900" is still 1900.
        if (digits > yearDigits)
            return "the year of the reference date " + quoted(text) + " is too large";
        if (negative)
            year = -year;
        if (!accept('-') || !number(month))
            return malformed();
        if (accept('-') && !number(day))
            return malformed();
        if (atEnd())
            return std::string();
        // A "T" commits to a clock, so one without an hour after it is malformed. After blanks the
        // clock is optional: a digit starts it, while anything else is left for readZone.
        if (accept('T') || accept('t')) {
            if (!readClock())
                return malformed();
        } else if (!skipBlanks()) {
            // The date must be separated from what follows, so "1900-01-01Z" is refused while
            // "1900-01-01 Z" is read.
            return malformed();
        } else if (isDigit(peek()) && !readClock()) {
            return malformed();
        }
        skipBlanks();
        if (!atEnd() && !readZone())
            return malformed();
        skipBlanks();
        // Whatever is left over makes the text malformed; this is how "UTC+1" is refused after
        // readZone has taken "UTC".
        return atEnd() ? std::string() : malformed();
    }

private:
    std::string_view text;
    size_t at = 0;

    std::string malformed() const
    {
        return "the reference date " + quoted(text) +
               " is not of the form Y-M-D [h:m:s] [time zone], e.g. 1900-01-01 00:00:00";
    }

    bool atEnd() const { return at >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[at]; }

    bool accept(char c)
    {
        // peek() returns a null character at the end, so atEnd() is needed to tell that from one
        // in the text.
        if (peek() != c || atEnd())
            return false;
        ++at;
        return true;
    }

    // word must be given in lower case, since only the text is converted. The position moves only
    // on a full match.
    bool acceptWord(const char *word)
    {
        const std::string_view wanted(word);
        if (lowerCase(text.substr(at, wanted.size())) != wanted)
            return false;
        at += wanted.size();
        return true;
    }

    bool skipBlanks()
    {
        const size_t start = at;
        while (!atEnd() && isBlank(text[at]))
            ++at;
        return at > start;
    }

    // Reads digits into value; leading zeros are free, values are capped
    // well below overflow (a capped value fails the range checks).
    bool number(long long &value, int *significantDigits = nullptr)
    {
        const size_t start = at;
        value = 0;
        int significant = 0;
        while (!atEnd() && isDigit(text[at])) {
            if (value != 0 || text[at] != '0')
                ++significant;
            if (significant <= 18)
                value = value * 10 + (text[at] - '0');
            ++at;
        }
        if (significantDigits)
            *significantDigits = significant;
        // False when there was no digit at all, so an empty field is not taken for 0.
        return at > start;
    }

    bool readClock()
    {
        if (!number(hour))
            return false;
        if (accept(':')) {
            if (!number(minute))
                return false;
            if (accept(':')) {
                if (!number(second))
                    return false;
                if (accept('.'))
                    return fraction();
            }
        }
        return true;
    }

    // The fraction of a second, rounded to a tenth of a millisecond.
    bool fraction()
    {
        const size_t start = at;
        long long scale = 1000;
        while (!atEnd() && isDigit(text[at])) {
            // The first digit is worth 1000 tenths of a millisecond, the next 100, and so on:
            // ".25" gives 2000 + 500 = 2500. Digits after the fourth are consumed but add nothing.
            if (scale > 0)
                tenthMilliseconds += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        return at > start;
    }

    bool readZone()
    {
        if (accept('Z') || accept('z') || acceptWord("utc") || acceptWord("gmt")) {
            // "UTC+1" and the like are not CF; only a bare zone name is read.
            return true;
        }
        long long sign = 1;
        if (accept('-'))
            sign = -1;
        else
            accept('+');
        long long hours = 0, minutes = 0;
        // The number of characters, leading zeros included, decides the form: "-6" and "06" are
        // hours, while "530" and "0530" both split into 5 and 30.
        const size_t start = at;
        if (!number(hours))
            return false;
        if (accept(':')) {
            if (!number(minutes))
                return false;
        } else if (at - start == 3 || at - start == 4) {
            // hmm or hhmm
            minutes = hours % 100;
            hours /= 100;
        } else if (at - start > 4) {
            return false;
        }
        if (hours > 23 || minutes > 59)
            return false;
        // East is positive, so the constructor subtracts this to get from local time to UTC.
        zoneMinutes = sign * (hours * 60 + minutes);
        return true;
    }
};

// Returns an empty string for a date that exists, or the message. It must run before dayNumber,
// which does not check its arguments, and astronomicalYear is the year to pass on.
std::string checkedDate(CfTime::Calendar calendar, const ReferenceReader &reference, long long &astronomicalYear)
{
    const std::string date = std::to_string(reference.year) + "-" + std::to_string(reference.month) + "-" +
                             std::to_string(reference.day);
    const std::string inCalendar = std::string(" in the ") + calendarName(calendar) + " calendar";
    astronomicalYear = reference.year;
    if (!hasYearZero(calendar)) {
        if (reference.year == 0)
            return "the reference date " + date + " has year 0, which does not exist" + inCalendar +
                   " (the year before 1 is -1)";
        // Closes the gap at the missing year 0, so that the leap rules and day numbers run on: -1
        // becomes 0 and -44 becomes -43.
        if (reference.year < 0)
            astronomicalYear = reference.year + 1;
    }
    // Checked before the day, because monthLength indexes its tables by month.
    if (reference.month < 1 || reference.month > 12)
        return "the reference date " + date + " has no month " + std::to_string(reference.month);
    const int month = int(reference.month);
    if (reference.day < 1 || reference.day > monthLength(calendar, astronomicalYear, month))
        return "the reference date " + date + " does not exist" + inCalendar;
    // monthLength allows 31 days for this month, so the ten skipped dates need a test of their
    // own.
    if (calendar == CfTime::Calendar::Standard && astronomicalYear == 1582 && month == 10 && reference.day > 4 &&
        reference.day < 15)
        return "the reference date " + date + " does not exist" + inCalendar +
               " (1582-10-04 is followed by 1582-10-15)";
    if (reference.hour > 23 || reference.minute > 59 || reference.second > 59)
        return "the reference time of " + date + " is not a time of day (hours 0 to 23, minutes and seconds 0 to 59)";
    return std::string();
}

// Zero-padded to width digits; values the struct should never hold still print as numbers.
std::string padded(long long value, size_t width)
{
    std::string text = std::to_string(value);
    if (value >= 0 && text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

} // namespace

// Each step that fails sets errorText and returns, and isValid() looks at nothing else. The
// calendar comes first because the length of a month and the check of the reference date depend on
// it.
CfTime::CfTime(const std::string &units, const std::string &calendarText) : unitsText(units)
{
    if (!readCalendar(calendarText, calendarKind)) {
        errorText = "unknown calendar " + quoted(trimmed(calendarText)) +
                    " (known: standard, gregorian, proleptic_gregorian, julian, noleap, 365_day, all_leap, "
                    "366_day, 360_day)";
        return;
    }
    std::string_view word, referenceText;
    if (!splitSince(units, word, referenceText)) {
        errorText = "the time units " + quoted(trimmed(units)) + " are not of the form \"<unit> since <date>\"";
        return;
    }
    unitMilliseconds = unitLength(word);
    if (unitMilliseconds == -1) {
        if (calendarKind != Calendar::Day360) {
            errorText = std::string("months have no fixed length in the ") + calendarName(calendarKind) +
                        " calendar (only in 360_day): use days";
            return;
        }
        unitMilliseconds = 30 * millisecondsPerDay;
    } else if (unitMilliseconds == -2) {
        errorText = "years have no fixed length as time units: use days";
        return;
    } else if (unitMilliseconds < 0) {
        errorText = "unknown time unit " + quoted(word) + " (use seconds, minutes, hours or days)";
        return;
    }
    ReferenceReader reference(referenceText);
    errorText = reference.read();
    if (!errorText.empty())
        return;
    long long year = 0;
    errorText = checkedDate(calendarKind, reference, year);
    if (!errorText.empty())
        return;
    referenceDay = dayNumber(calendarKind, year, int(reference.month), int(reference.day));
    // Whole milliseconds; a fraction of 0.9996 s or more carries into the next second.
    const long long milliseconds = reference.hour * 3600000 + reference.minute * 60000 + reference.second * 1000 +
                                   (reference.tenthMilliseconds + 5) / 10 - reference.zoneMinutes * 60000;
    // The zone can push the reference into a neighbouring day. With "1970-01-01 00:00 +05:30" the
    // sum is -19800000, so the day goes back by one and the time of day becomes 66600000, which is
    // 18:30 UTC.
    referenceDay += floorDiv(milliseconds, millisecondsPerDay);
    referenceMillisecond = floorMod(milliseconds, millisecondsPerDay);
}

// dateTime is written only on success and *error only on failure.
bool CfTime::decode(double value, CfDateTime &dateTime, std::string *error) const
{
    auto fail = [error](const std::string &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!isValid())
        return fail(errorText);
    if (!std::isfinite(value))
        return fail("the time value " + plainText(value, std::string()) + " is not a finite number");
    const double approximate = unitMilliseconds == 0 ? value / 1000.0 : value * double(unitMilliseconds);
    // Must come before the conversions to long long, which are undefined for values out of range.
    // A huge finite value can become infinite in the product, and this refuses it as well.
    if (!(std::fabs(approximate) <= largestOffsetMilliseconds))
        return fail("the time value " + plainText(value, unitsText) + " is too far from its reference date");
    long long offset = 0;
    if (unitMilliseconds == 0) {
        offset = std::llround(approximate);
    } else {
        // Whole units are exact in integers; only the fraction is rounded.
        const double whole = std::trunc(value);
        // trunc leaves both parts with the sign of value: -1.25 days is -86400000 - 21600000 =
        // -108000000. From a midnight reference, the floor division then gives two days earlier at
        // 18:00.
        offset = static_cast<long long>(whole) * unitMilliseconds +
                 std::llround((value - whole) * double(unitMilliseconds));
    }
    const long long milliseconds = referenceMillisecond + offset;
    const long long number = referenceDay + floorDiv(milliseconds, millisecondsPerDay);
    const long long ofDay = floorMod(milliseconds, millisecondsPerDay);

    dateOfDay(calendarKind, number, dateTime.year, dateTime.month, dateTime.day);
    // Reverses the shift made in checkedDate: year 0 is shown as -1 and -43 as -44.
    if (!hasYearZero(calendarKind) && dateTime.year <= 0)
        --dateTime.year;
    dateTime.hour = int(ofDay / 3600000);
    dateTime.minute = int(ofDay / 60000 % 60);
    dateTime.second = int(ofDay / 1000 % 60);
    dateTime.millisecond = int(ofDay % 1000);
    return true;
}

// The reason for a failure is dropped here; a caller that needs it has to use decode or error().
std::string CfTime::text(double value) const
{
    CfDateTime dateTime;
    if (decode(value, dateTime))
        return format(dateTime);
    return plainText(value, unitsText);
}

bool CfTime::isTimeUnits(const std::string &units)
{
    std::string_view word, reference;
    return splitSince(units, word, reference);
}

std::string CfTime::format(const CfDateTime &dateTime)
{
    // The magnitude in unsigned arithmetic: negating the smallest long long overflows.
    const unsigned long long magnitude =
        dateTime.year < 0 ? 0ULL - static_cast<unsigned long long>(dateTime.year) : dateTime.year;
    std::string year = std::to_string(magnitude);
    if (year.size() < 4)
        year.insert(0, 4 - year.size(), '0');
    std::string result = (dateTime.year < 0 ? "-" : "") + year + "-" + padded(dateTime.month, 2) + "-" +
                         padded(dateTime.day, 2) + " " + padded(dateTime.hour, 2) + ":" + padded(dateTime.minute, 2);
    // Seconds are also written when they are 0 but milliseconds are not, so that the fraction has
    // something to follow: "06:00:00.250".
    if (dateTime.second != 0 || dateTime.millisecond != 0)
        result += ":" + padded(dateTime.second, 2);
    if (dateTime.millisecond != 0)
        result += "." + padded(dateTime.millisecond, 3);
    return result;
}

std::string CfTime::plainText(double value, const std::string &units)
{
    if (value == 0)
        value = 0;  // no "-0"
    // Plain decimals where they stay short: "1000000 s" reads better than "1e+06 s".
    const double magnitude = std::fabs(value);
    // NaN fails every comparison and so takes the general form, as infinities do.
    const bool decimal = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e15);
    char number[400];
    // to_chars without a precision writes the shortest digits that read back as the same double,
    // and it does not use the locale.
    const auto written = decimal ? std::to_chars(number, number + sizeof number, value, std::chars_format::fixed)
                                 : std::to_chars(number, number + sizeof number, value);
    std::string result(number, written.ec == std::errc() ? written.ptr : number);
    const std::string_view unitText = trimmed(units);
    // Passing the full size as the limit keeps printable from shortening the units.
    if (!unitText.empty())
        result += " " + printable(unitText, unitText.size());
    return result;
}
