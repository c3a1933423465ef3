/*
 * Checks how CfTime reads a unit text such as "days since 2000-01-01" with a calendar name, turns
 * numbers into dates and writes them as text. Most tests are pairs: a _data slot lists inputs with
 * the expected result, and its partner runs once per row. Refusals are compared by their full
 * message, so a change of wording in CfTime has to be repeated here. Two tests go beyond tables:
 * one walks through some 3600 years day by day beside a second, plain version of the calendar
 * rules, the other feeds in random text. runCfTimeTests is the entry point for the program that
 * runs them.
 */
#include "dataset/CfTime.h"
#include "SelectedTests.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>

// The expected dates were worked out apart from the code: the Gregorian ones
// with Python's datetime (with whole 400-year cycles of 146097 days added for
// dates beyond its years 1 to 9999), the others by hand from the calendars'
// rules and from known facts (Julian 1582-10-04 was followed by Gregorian
// 1582-10-15; Julian 0001-01-01 is proleptic Gregorian 0000-12-30).
class CfTimeTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesKnownDates_data();
    void decodesKnownDates();
    void refusesUnreadableUnits_data();
    void refusesUnreadableUnits();
    void refusesValuesThatAreNoDates_data();
    void refusesValuesThatAreNoDates();
    void tellsTimeUnits_data();
    void tellsTimeUnits();
    void writesPlainValues_data();
    void writesPlainValues();
    void formatsEveryYear();
    void countsEveryDayOfEachCalendar_data();
    void countsEveryDayOfEachCalendar();
    void survivesGarbage();
};

namespace {

// The tables hold QString, while CfTime takes std::string. The conversion is to UTF-8, so control
// characters in a row reach CfTime unchanged.
std::string text(const QString &value)
{
    return value.toStdString();
}

} // namespace

void CfTimeTest::decodesKnownDates_data()
{
    // The texts streamed into the rows below are plain char pointers; QTest stores them as
    // QString, so the columns have to be of that type.
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Gregorian dates after 1582 are the same in standard and proleptic_gregorian.
    for (const char *calendar : {"standard", "proleptic_gregorian"}) {
        const QByteArray tag(calendar);
        // Puts the calendar's name in front, so that the rows of the two rounds can be told apart.
        // The joined name is a temporary, which is enough because QTest keeps its own copy.
        auto row = [&tag](const char *name) -> QTestData & { return QTest::newRow((tag + name).constData()); };
        row(": days with a fraction")
            << "days since 1970-01-01" << calendar << 18690.25 << "2021-03-04 06:00";
        // 10^6 hours are 41666 days and 16 hours, hence 16:00.
        row(": hours after a reference with a fractional second")
            << "hours since 1900-01-01 00:00:0.0" << calendar << 1e6 << "2014-01-29 16:00";
        // 2000 has 366 days, so these lead to the start of 2001 and the remaining 30.25 s show as
        // 30.250. Milliseconds are written when they are not zero.
        row(": seconds, T and Z")
            << "seconds since 2000-1-1T00:00:00Z" << calendar << 86400.0 * 366 + 30.25 << "2001-01-01 00:00:30.250";
        // 14288 whole days take 1234483200 s. The other 84690 s are 23 h, 31 min and 30 s.
        row(": Unix time") << "seconds since 1970-01-01 00:00:00 UTC" << calendar << 1234567890.0
                                           << "2009-02-13 23:31:30";
        row(": 2000 is leap") << "days since 2000-03-01" << calendar << -1.0 << "2000-02-29 00:00";
        row(": 1900 is not") << "days since 1900-03-01" << calendar << -1.0 << "1900-02-28 00:00";
        // The double nearest to 1/3 lies slightly below it. Cutting off instead of rounding to
        // milliseconds could give 07:59:59.999.
        row(": a third of a day rounds to 08:00")
            << "days since 2000-01-01" << calendar << 1.0 / 3.0 << "2000-01-01 08:00";
        // 8030 years of 365 days are 2930950 days, and 1947 leap days among them make 2932897. The
        // year simply grows to five digits.
        row(": five digit year") << "days since 1970-01-01" << calendar << 2932897.0
                                                 << "10000-01-01 00:00";
    }

    // The standard calendar switches from Julian to Gregorian.
    QTest::newRow("standard: 1582-10-04 is followed by 1582-10-15")
        << "days since 1582-10-04" << "standard" << 1.0 << "1582-10-15 00:00";
    // The ten dropped dates take no time: noon on the 15th is 24 hours after noon on the 4th.
    QTest::newRow("standard: and back") << "hours since 1582-10-15 12:00" << "standard" << -24.0 << "1582-10-04 12:00";
    QTest::newRow("standard: Julian 1500 is leap") << "days since 1500-02-28" << "standard" << 1.0 << "1500-02-29 00:00";
    // Proleptic Gregorian 0001-01-01 is 719162 days before 1970-01-01; the Julian one is two days
    // earlier still.
    QTest::newRow("standard: Julian year 1 begins two days before Gregorian")
        << "days since 1970-01-01" << "standard" << -719164.0 << "0001-01-01 00:00";
    // Historical counting goes from year 1 straight back to -1. Calendars with a year 0 would show
    // 0000-12-31 here.
    QTest::newRow("standard: no year 0") << "days since 0001-01-01" << "standard" << -1.0 << "-0001-12-31 00:00";
    // 59 days lead back to 0001-01-01, and the other 307 to February 29 of the year before. If
    // that year had 365 days, the result would be February 28.
    QTest::newRow("standard: Julian 1 BC is leap") << "days since 0001-03-01" << "standard" << -366.0
                                                   << "-0001-02-29 00:00";
    QTest::newRow("gregorian: is standard") << "days since 1582-10-04" << "Gregorian" << 1.0 << "1582-10-15 00:00";
    // Files often leave the calendar out, so an empty name is no error but stands for the standard
    // calendar.
    QTest::newRow("missing calendar: is standard") << "days since 1582-10-04" << "" << 1.0 << "1582-10-15 00:00";

    QTest::newRow("proleptic_gregorian: no switch")
        << "days since 1582-10-04" << "proleptic_gregorian" << 1.0 << "1582-10-05 00:00";
    QTest::newRow("proleptic_gregorian: 1500 is not leap")
        << "days since 1500-02-28" << "proleptic_gregorian" << 1.0 << "1500-03-01 00:00";
    QTest::newRow("proleptic_gregorian: year 0 exists and is leap")
        << "days since 0001-01-01" << "proleptic_gregorian" << -366.0 << "0000-01-01 00:00";
    // 10^10 days are 68447 cycles of 146097 days, or 27378800 years, and 98641 days. The rest
    // leads from 1970-01-01 to 2240-01-27, and the cycles are added to that year.
    QTest::newRow("proleptic_gregorian: 10^10 days later")
        << "days since 1970-01-01" << "proleptic_gregorian" << 1e10 << "27381040-01-27 00:00";
    QTest::newRow("proleptic_gregorian: 10^10 days earlier")
        << "days since 1970-01-01" << "proleptic_gregorian" << -1e10 << "-27377101-12-06 00:00";
    // This is exactly 10^18 ms and still accepted, while the -1.2e10 days in
    // refusesValuesThatAreNoDates_data, about -1.04 * 10^18 ms, are refused.
    QTest::newRow("proleptic_gregorian: 10^15 seconds")
        << "seconds since 2000-01-01" << "proleptic_gregorian" << 1e15 << "31690738-07-05 01:46:40";

    QTest::newRow("julian: 1900 is leap") << "days since 1900-02-28" << "julian" << 1.0 << "1900-02-29 00:00";
    // 25 leap years, 1900 among them, give 36500 + 25 days. In the Gregorian row below 1900 is not
    // leap, which leaves 24.
    QTest::newRow("julian: a century is 36525 days")
        << "days since 1900-01-01" << "julian" << 36525.0 << "2000-01-01 00:00";
    QTest::newRow("proleptic_gregorian: a century is 36524 days")
        << "days since 1900-01-01" << "proleptic_gregorian" << 36524.0 << "2000-01-01 00:00";
    // The leading minus belongs to the year and must not be taken for a separator. Year -1 is 1
    // BC, which the Julian rule makes leap, so 366 days fill it.
    QTest::newRow("julian: 1 BC is leap, then year 1")
        << "days since -1-01-01" << "julian" << 366.0 << "0001-01-01 00:00";
    QTest::newRow("julian: no switch") << "days since 1582-10-04" << "JULIAN" << 1.0 << "1582-10-05 00:00";

    // Day 59 tells three calendars apart: 31 + 28 days lead to March 1 here, all_leap still has
    // February 29, and 360_day, with 30 days in January, is at February 30.
    QTest::newRow("noleap: no February 29") << "days since 2000-01-01" << "noleap" << 59.0 << "2000-03-01 00:00";
    QTest::newRow("noleap: a century is 36500 days")
        << "days since 2000-01-01" << "365_day" << 36500.0 << "2100-01-01 00:00";
    // Blanks around the calendar's name and its capitals do not matter. Year 0 exists here, so the
    // day before it belongs to year -1.
    QTest::newRow("noleap: year 0 exists") << "days since 0000-01-01" << " NoLeap " << -1.0 << "-0001-12-31 00:00";
    QTest::newRow("all_leap: 1900-02-29") << "days since 1900-01-01" << "all_leap" << 59.0 << "1900-02-29 00:00";
    QTest::newRow("366_day: a year is 366 days") << "days since 1900-01-01" << "366_day" << 366.0 << "1901-01-01 00:00";
    QTest::newRow("360_day: February 30") << "days since 2000-01-01" << "360_day" << 59.0 << "2000-02-30 00:00";
    QTest::newRow("360_day: a year is 360 days") << "days since 2000-01-01" << "360_day" << 360.0 << "2001-01-01 00:00";
    // A month is 30 days in this calendar, so 13.5 months are 405 days: one year of 360, one month
    // of 30, and 15 days more.
    QTest::newRow("360_day: months are 30 days")
        << "months since 2000-01-01" << "360_day" << 13.5 << "2001-02-16 00:00";
    QTest::newRow("360_day: from February 30 at noon")
        << "hours since 2000-02-30 12:00" << "360_day" << 12.0 << "2000-03-01 00:00";

    // Unit spellings, precision and time zones.
    QTest::newRow("capitals") << "Hours Since 1900-01-01" << "standard" << 25.0 << "1900-01-02 01:00";
    QTest::newRow("min") << "min since 2000-01-01 00:00" << "standard" << 90.5 << "2000-01-01 01:30:30";
    QTest::newRow("h") << "h since 2000-01-01" << "standard" << 1.5 << "2000-01-01 01:30";
    QTest::newRow("d") << "d since 2000-01-01" << "standard" << 31.0 << "2000-02-01 00:00";
    QTest::newRow("s") << "s since 2000-01-01" << "standard" << 61.0 << "2000-01-01 00:01:01";
    QTest::newRow("msec") << "msec since 2000-01-01" << "standard" << 1500.0 << "2000-01-01 00:00:01.500";
    // 2.5 * 10^6 microseconds are 2.5 s.
    QTest::newRow("microseconds") << "microseconds since 2000-01-01" << "standard" << 2.5e6
                                  << "2000-01-01 00:00:02.500";
    QTest::newRow("weeks") << "weeks since 2000-01-01" << "standard" << 1.0 << "2000-01-08 00:00";
    QTest::newRow("negative values") << "hours since 2000-01-01" << "standard" << -0.5 << "1999-12-31 23:30";
    // The day may be left out and counts as 1. A year alone is refused, as the table of unreadable
    // units shows.
    QTest::newRow("year and month only") << "days since 2000-03" << "standard" << 0.0 << "2000-03-01 00:00";
    QTest::newRow("blanks around") << "  days   since   2000-01-01  " << "standard" << 0.0 << "2000-01-01 00:00";
    // The fraction of the reference is kept and added to the value: 0.5 + 0.25 s.
    QTest::newRow("fraction of the reference")
        << "seconds since 2000-01-01 00:00:00.5" << "standard" << 0.25 << "2000-01-01 00:00:00.750";
    // 0.99999 s round to 1000 ms, which must not be shown as such but has to carry through second,
    // minute, hour, day, month and year.
    QTest::newRow("fraction carries into the next day")
        << "seconds since 2000-12-31T23:59:59.99999" << "standard" << 0.0 << "2001-01-01 00:00";
    // The zone is the offset of the written time from UTC, and dates are shown in UTC, so it is
    // subtracted: 15:15:42.5 at -6:00 is 21:15:42.5.
    QTest::newRow("zone -6:00") << "seconds since 1992-10-8 15:15:42.5 -6:00" << "standard" << 0.0
                                << "1992-10-08 21:15:42.500";
    QTest::newRow("zone +05:30 crosses the year")
        << "hours since 1900-01-01 00:00:00 +05:30" << "standard" << 0.0 << "1899-12-31 18:30";
    QTest::newRow("zone +0530") << "hours since 2000-01-01 00:00+0530" << "standard" << 0.0 << "1999-12-31 18:30";
    // In a zone without a colon the last two digits of three or four are minutes: -530 is 5 h 30
    // min behind UTC.
    QTest::newRow("zone -530") << "hours since 2000-01-01 00:00 -530" << "standard" << 0.0 << "2000-01-01 05:30";
    // After a complete date, a signed number is read as a zone, even with no time of day in
    // between.
    QTest::newRow("zone -6 after the date") << "days since 2000-01-01 -6" << "standard" << 0.0 << "2000-01-01 06:00";
    // The zone moves the instant and not the written digits: one hour before 1582-10-15 00:00 is
    // late on 1582-10-04, on the other side of the switch.
    QTest::newRow("zone across the switch")
        << "days since 1582-10-15 00:00 +01:00" << "standard" << 0.0 << "1582-10-04 23:00";
}

void CfTimeTest::decodesKnownDates()
{
    QFETCH(QString, units);
    QFETCH(QString, calendar);
    QFETCH(double, value);
    QFETCH(QString, expected);

    const CfTime time(text(units), text(calendar));
    QVERIFY2(time.isValid(), time.error().c_str());
    QVERIFY(time.error().empty());
    CfDateTime dateTime;
    std::string error;
    QVERIFY2(time.decode(value, dateTime, &error), error.c_str());
    QCOMPARE(QString::fromStdString(CfTime::format(dateTime)), expected);
    // text() must give the same as decode() followed by format(), so both ways are compared with
    // one expected string.
    QCOMPARE(QString::fromStdString(time.text(value)), expected);
}

void CfTimeTest::refusesUnreadableUnits_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("error");

    // A misspelt calendar is not quietly read as the standard one, which could shift the dates by
    // days; the message lists the names that are known.
    QTest::newRow("unknown calendar") << "days since 2000-01-01" << "gregorain"
                                      << "unknown calendar \"gregorain\" (known: standard, gregorian, "
                                         "proleptic_gregorian, julian, noleap, 365_day, all_leap, 366_day, 360_day)";
    QTest::newRow("no since") << "days" << "" << "the time units \"days\" are not of the form \"<unit> since <date>\"";
    QTest::newRow("empty") << "" << "" << "the time units \"\" are not of the form \"<unit> since <date>\"";
    QTest::newRow("no date") << "days since" << "" << "no reference date after \"since\"";
    QTest::newRow("unknown unit") << "fortnights since 2000-01-01" << ""
                                  << "unknown time unit \"fortnights\" (use seconds, minutes, hours or days)";
    // Years are refused even in 360_day, the one calendar in which months are accepted as a unit.
    QTest::newRow("years") << "years since 2000-01-01" << "360_day"
                           << "years have no fixed length as time units: use days";
    QTest::newRow("months outside 360_day") << "months since 2000-01-01" << "noleap"
                                            << "months have no fixed length in the noleap calendar (only in 360_day): "
                                               "use days";
    // The form errors share this ending. They quote the date as it was written, while the messages
    // about impossible dates further down show the numbers that were read, without leading zeros.
    const QString form = " is not of the form Y-M-D [h:m:s] [time zone], e.g. 1900-01-01 00:00:00";
    QTest::newRow("slashes") << "days since 2000/01/01" << "" << "the reference date \"2000/01/01\"" + form;
    QTest::newRow("year only") << "days since 2000" << "" << "the reference date \"2000\"" + form;
    QTest::newRow("trailing words") << "days since 2000-01-01 00:00 local" << ""
                                    << "the reference date \"2000-01-01 00:00 local\"" + form;
    QTest::newRow("zone hours") << "days since 2000-01-01 00:00 +25:00" << ""
                                << "the reference date \"2000-01-01 00:00 +25:00\"" + form;
    QTest::newRow("zone of five digits") << "days since 2000-01-01 00:00 +05300" << ""
                                         << "the reference date \"2000-01-01 00:00 +05300\"" + form;
    QTest::newRow("T without time") << "days since 2000-01-01T" << "" << "the reference date \"2000-01-01T\"" + form;
    QTest::newRow("sign only") << "days since -" << "" << "the reference date \"-\"" + form;
    // The month is checked before the day, and with a message of its own, as a month 13 exists in
    // no calendar.
    QTest::newRow("month 13") << "days since 2000-13-01" << "" << "the reference date 2000-13-1 has no month 13";
    // The digits go far beyond the range of long long. The expected message shows the number held
    // at a ceiling that still fits, so it does not overflow or wrap round into a valid month.
    QTest::newRow("huge month") << "days since 2000-99999999999999999999999-01" << ""
                                << "the reference date 2000-999999999999999999-1 has no month 999999999999999999";
    // Whether a day exists depends on the calendar: the same February 29 of 2000 is a valid date
    // in the standard one.
    QTest::newRow("February 29 in noleap") << "days since 2000-02-29" << "noleap"
                                           << "the reference date 2000-2-29 does not exist in the noleap calendar";
    QTest::newRow("February 29 of 1900") << "days since 1900-02-29" << "proleptic_gregorian"
                                         << "the reference date 1900-2-29 does not exist in the proleptic_gregorian "
                                            "calendar";
    QTest::newRow("February 30") << "days since 2000-02-30" << "all_leap"
                                 << "the reference date 2000-2-30 does not exist in the all_leap calendar";
    QTest::newRow("day 0") << "days since 2000-01-00" << "360_day"
                           << "the reference date 2000-1-0 does not exist in the 360_day calendar";
    // October 5 to 14 of 1582 were dropped in the switch. A reference among them names no day, so
    // it is refused instead of being moved to one side.
    QTest::newRow("inside the switch") << "days since 1582-10-10" << "standard"
                                       << "the reference date 1582-10-10 does not exist in the standard calendar "
                                          "(1582-10-04 is followed by 1582-10-15)";
    QTest::newRow("year 0 in julian") << "days since 0000-01-01" << "julian"
                                      << "the reference date 0-1-1 has year 0, which does not exist in the julian "
                                         "calendar (the year before 1 is -1)";
    // The calendar was left empty here, and the message names the one used in its place.
    QTest::newRow("year 0 in standard") << "days since 0-1-1" << ""
                                        << "the reference date 0-1-1 has year 0, which does not exist in the standard "
                                           "calendar (the year before 1 is -1)";
    QTest::newRow("ten digit year") << "days since 1234567890-01-01" << ""
                                    << "the year of the reference date \"1234567890-01-01\" is too large";
    const QString clock = " is not a time of day (hours 0 to 23, minutes and seconds 0 to 59)";
    QTest::newRow("hour 24") << "days since 2000-01-01 24:00" << "" << "the reference time of 2000-1-1" + clock;
    QTest::newRow("minute 60") << "days since 2000-01-01 00:60" << "" << "the reference time of 2000-1-1" + clock;
    // Times follow a plain day of 86400 s, so second 60 is refused even at the end of a day.
    QTest::newRow("leap second") << "days since 2000-01-01 23:59:60" << "" << "the reference time of 2000-1-1" + clock;
    // The line break separates the words like a blank. What is refused is the date without a
    // month, not the break.
    QTest::newRow("a line break is a blank")
        << "days\nsince 2000" << "" << "the reference date \"2000\"" + form;
    // A control character is no blank, so the word stays whole and is unknown. The message shows
    // it as a question mark, which keeps raw bytes out of the output.
    QTest::newRow("control characters in the unit")
        << "da\x01ys since 2000-01-01" << "" << "unknown time unit \"da?ys\" (use seconds, minutes, hours or days)";
}

void CfTimeTest::refusesUnreadableUnits()
{
    QFETCH(QString, units);
    QFETCH(QString, calendar);
    QFETCH(QString, error);

    const CfTime time(text(units), text(calendar));
    QVERIFY(!time.isValid());
    QCOMPARE(QString::fromStdString(time.error()), error);
    CfDateTime dateTime;
    std::string decodeError;
    // An object with unreadable units can still be used: decode() refuses each value and repeats
    // the error found when the units were read.
    QVERIFY(!time.decode(0.0, dateTime, &decodeError));
    QCOMPARE(QString::fromStdString(decodeError), error);
    // Shown as a plain value with the units as they are.
    QCOMPARE(QString::fromStdString(time.text(2.5)), QString::fromStdString(CfTime::plainText(2.5, text(units))));
}

void CfTimeTest::refusesValuesThatAreNoDates_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");

    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << "days since 2000-01-01" << std::nan("") << "the time value nan is not a finite number"
                         << "nan days since 2000-01-01";
    QTest::newRow("infinity") << "days since 2000-01-01" << infinity << "the time value inf is not a finite number"
                              << "inf days since 2000-01-01";
    QTest::newRow("minus infinity") << "hours since 2000-01-01" << -infinity
                                    << "the time value -inf is not a finite number" << "-inf hours since 2000-01-01";
    // The message needs 17 digits to name this double exactly. Turning it into milliseconds would
    // overflow to infinity, so the range must be checked before any conversion to an integer.
    QTest::newRow("largest double") << "seconds since 2000-01-01" << std::numeric_limits<double>::max()
                                    << "the time value 1.7976931348623157e+308 seconds since 2000-01-01 is too far "
                                       "from its reference date"
                                    << "1.7976931348623157e+308 seconds since 2000-01-01";
    // -1.2 * 10^10 days are -1.0368 * 10^18 ms. The 10^10 days of the known dates, 8.64 * 10^17
    // ms, are still within range.
    QTest::newRow("beyond 10^18 ms") << "days since 2000-01-01" << -1.2e10
                                     << "the time value -12000000000 days since 2000-01-01 is too far from its "
                                        "reference date"
                                     << "-12000000000 days since 2000-01-01";
}

void CfTimeTest::refusesValuesThatAreNoDates()
{
    QFETCH(QString, units);
    QFETCH(double, value);
    QFETCH(QString, error);
    QFETCH(QString, shown);

    // The units are valid in this table, so a refusal can come from the value alone.
    const CfTime time(text(units), "proleptic_gregorian");
    QVERIFY(time.isValid());
    CfDateTime dateTime;
    std::string message;
    QVERIFY(!time.decode(value, dateTime, &message));
    QCOMPARE(QString::fromStdString(message), error);
    // A value that is no date is still shown, as a number followed by the units.
    QCOMPARE(QString::fromStdString(time.text(value)), shown);
}

void CfTimeTest::tellsTimeUnits_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<bool>("isTime");

    QTest::newRow("days since") << "days since 2000-01-01" << true;
    QTest::newRow("capitals and blanks") << " Seconds  SINCE\t1970-1-1 " << true;
    // The test is looser than isValid(): one word followed by the word "since" is enough. The
    // constructor would refuse these units, and its message can then tell the user what is wrong
    // with them.
    QTest::newRow("unreadable date is still meant as a date") << "days since yesterday" << true;
    QTest::newRow("unknown unit is still meant as a date") << "fortnights since 2000-01-01" << true;
    QTest::newRow("since without a date") << "days since" << true;
    QTest::newRow("plain seconds") << "seconds" << false;
    QTest::newRow("s") << "s" << false;
    QTest::newRow("velocity") << "m s-1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("after") << "days after 2000-01-01" << false;
    QTest::newRow("no unit") << "since 2000-01-01" << false;
    // "since" has to be a whole word, or any longer word beginning with it would pass.
    QTest::newRow("glued") << "days sinceever" << false;
    QTest::newRow("two words before") << "model days since 2000-01-01" << false;
}

void CfTimeTest::tellsTimeUnits()
{
    QFETCH(QString, units);
    QFETCH(bool, isTime);
    QCOMPARE(CfTime::isTimeUnits(text(units)), isTime);
}

void CfTimeTest::writesPlainValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole seconds") << 3600.0 << "s" << "3600 s";
    QTest::newRow("fraction") << 0.1 << "seconds" << "0.1 seconds";
    // The shortest text that reads back as the same double is wanted: 16 digits here, but just
    // "0.1" in the row above.
    QTest::newRow("all digits it needs") << 1.0 / 3.0 << "days" << "0.3333333333333333 days";
    QTest::newRow("large") << 1e20 << "seconds" << "1e+20 seconds";
    QTest::newRow("negative") << -2.5 << "hours" << "-2.5 hours";
    // The sign of a negative zero is dropped.
    QTest::newRow("minus zero") << -0.0 << "s" << "0 s";
    QTest::newRow("NaN") << std::nan("") << "s" << "nan s";
    QTest::newRow("no units") << 2.5 << "" << "2.5";
    QTest::newRow("blank units") << 2.5 << "  " << "2.5";
    // Blanks at the ends are removed, while the line break inside becomes a question mark. In a
    // unit text being read, the same character separates words.
    QTest::newRow("units trimmed, control characters replaced") << 7.0 << " model\nseconds\t" << "7 model?seconds";
}

void CfTimeTest::writesPlainValues()
{
    QFETCH(double, value);
    QFETCH(QString, units);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(CfTime::plainText(value, text(units))), expected);
}

void CfTimeTest::formatsEveryYear()
{
    CfDateTime dateTime;
    // The fields not set here keep their defaults, which show as 00:00. The object is then changed
    // step by step, so month and day stay the same in the later checks.
    dateTime.year = -44;
    dateTime.month = 3;
    dateTime.day = 15;
    // The padding to four digits does not count the sign: -44 becomes -0044.
    QCOMPARE(QString::fromStdString(CfTime::format(dateTime)), QString("-0044-03-15 00:00"));
    dateTime.year = 7;
    dateTime.millisecond = 5;
    // Seconds are normally left out when they are zero, but milliseconds cannot be written without
    // them.
    QCOMPARE(QString::fromStdString(CfTime::format(dateTime)), QString("0007-03-15 00:00:00.005"));
    // The smallest long long has no positive counterpart, so taking its sign off by negating it
    // would overflow.
    dateTime.year = LLONG_MIN;
    dateTime.millisecond = 0;
    QCOMPARE(QString::fromStdString(CfTime::format(dateTime)), QString("-9223372036854775808-03-15 00:00"));
}

namespace {

// The calendars' rules written out plainly, with astronomical years.
int monthLength(CfTime::Calendar calendar, long long year, int month)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (calendar == CfTime::Calendar::Day360)
        return 30;
    if (month != 2)
        return lengths[month - 1];
    bool leap = false;
    switch (calendar) {
    case CfTime::Calendar::AllLeap: leap = true; break;
    case CfTime::Calendar::NoLeap: leap = false; break;
    case CfTime::Calendar::Julian: leap = year % 4 == 0; break;
    case CfTime::Calendar::Standard:
        // The Julian rule holds up to 1581. 1582 is a common year under both rules, so it does not
        // matter that the switch falls in the middle of it.
        leap = year < 1582 ? year % 4 == 0 : (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0));
        break;
    default: leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); break;
    }
    return leap ? 29 : 28;
}

// Moves year, month and day on by one day. After 2000-02-28 in the standard calendar the day
// becomes 29, which still fits; the next call makes it 30, more than the month has, and goes on to
// March 1.
void nextDay(CfTime::Calendar calendar, long long &year, int &month, int &day)
{
    // October 1582 keeps its length of 31 in monthLength, so the ten missing days have to be
    // jumped here.
    if (calendar == CfTime::Calendar::Standard && year == 1582 && month == 10 && day == 4) {
        day = 15;
        return;
    }
    if (++day <= monthLength(calendar, year, month))
        return;
    day = 1;
    if (++month <= 12)
        return;
    month = 1;
    ++year;
}

} // namespace

void CfTimeTest::countsEveryDayOfEachCalendar_data()
{
    QTest::addColumn<QString>("calendar");
    // The calendar travels as an int, since its enum is not declared as a meta-type; the test
    // casts it back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hasYearZero");
    using C = CfTime::Calendar;
    QTest::newRow("standard") << "standard" << int(C::Standard) << false;
    QTest::newRow("proleptic_gregorian") << "proleptic_gregorian" << int(C::ProlepticGregorian) << true;
    QTest::newRow("julian") << "julian" << int(C::Julian) << false;
    QTest::newRow("noleap") << "noleap" << int(C::NoLeap) << true;
    QTest::newRow("all_leap") << "all_leap" << int(C::AllLeap) << true;
    QTest::newRow("360_day") << "360_day" << int(C::Day360) << true;
}

// Day after day from 1001 BC to AD 2600, each decoded date is the one after
// the previous in the calendar's plain rules: no day is skipped or repeated
// across leap years, centuries, the years around 0 and the Gregorian switch.
void CfTimeTest::countsEveryDayOfEachCalendar()
{
    QFETCH(QString, calendar);
    QFETCH(int, kind);
    QFETCH(bool, hasYearZero);

    // Noon leaves half a day on either side, so a slip of an hour shows in the hour before it
    // could change the date.
    const CfTime time("hours since -1001-01-01 12:00", text(calendar));
    QVERIFY2(time.isValid(), time.error().c_str());
    QCOMPARE(int(time.calendar()), kind);
    const auto calendarKind = CfTime::Calendar(kind);
    // Without a year 0, the reference year -1001 is the astronomical year -1000: 1 BC is 0 there,
    // 2 BC is -1, and so on.
    long long year = hasYearZero ? -1001 : -1000;  // astronomical
    int month = 1, day = 1;
    // The hours are whole numbers far below 2^53, so a double holds them exactly and no rounding
    // enters the walk.
    for (long long hours = 0; year < 2600; hours += 24) {
        CfDateTime decoded;
        QVERIFY(time.decode(double(hours), decoded));
        // Back from astronomical to shown years: 0 becomes -1 and -1000 becomes -1001, while years
        // from 1 on stay as they are.
        const long long shownYear = (!hasYearZero && year <= 0) ? year - 1 : year;
        // With over a million days per calendar, the message is built just for a mismatch. QFAIL
        // then leaves the function, so the first wrong day is the one reported.
        if (decoded.year != shownYear || decoded.month != month || decoded.day != day || decoded.hour != 12) {
            QFAIL(qPrintable(QString("%1 hours decode as %2, expected %3-%4-%5 12:00")
                                 .arg(hours)
                                 .arg(QString::fromStdString(CfTime::format(decoded)))
                                 .arg(shownYear)
                                 .arg(month)
                                 .arg(day)));
        }
        // The expected date advances by these rules and is not taken from the decoded one, so an
        // error in CfTime cannot carry over into the expectation.
        nextDay(calendarKind, year, month, day);
    }
}

// Random units and values never crash (the sanitizer build checks for
// undefined behaviour) and every refusal comes with a message.
void CfTimeTest::survivesGarbage()
{
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(20261216);
    const std::string alphabet = "0123456789-+:.TZ since days hours UTC\t\x01\xff";
    const char *calendars[] = {"", "standard", "julian", "noleap", "all_leap", "360_day", "proleptic_gregorian", "x"};
    // The values cover zero, both signs, sizes near and far beyond the range, NaN, the smallest
    // positive double and a long fraction.
    const double values[] = {0.0, -1.0, 1e17, -1e17, 1e300, std::nan(""), 5e-324, 123456789.123456789};
    for (int round = 0; round < 20000; ++round) {
        // Purely random text would hardly get past the search for "since", so every second round
        // starts with a valid beginning and tests the reading of dates.
        std::string units = round % 2 ? "days since " : "";
        const int length = int(random() % 40);
        for (int k = 0; k < length; ++k)
            units += alphabet[random() % alphabet.size()];
        // The 8 is the number of entries in calendars and has to change with it.
        const CfTime time(units, calendars[random() % 8]);
        QCOMPARE(time.isValid(), time.error().empty());
        for (double value : values) {
            CfDateTime dateTime;
            // A new string for each value, so that a message from an earlier refusal cannot pass
            // for this one.
            std::string error;
            const bool decoded = time.decode(value, dateTime, &error);
            QVERIFY(decoded || !error.empty());
            // There is something to show in each case: a date, or the plain number when the units
            // or the value are refused.
            QVERIFY(!time.text(value).empty());
            if (decoded) {
                // Garbage that happens to be readable has no known date to compare with, so the
                // fields are just checked for their ranges.
                QVERIFY(dateTime.month >= 1 && dateTime.month <= 12);
                QVERIFY(dateTime.day >= 1 && dateTime.day <= 31);
                QVERIFY(dateTime.hour >= 0 && dateTime.hour < 24);
            }
        }
    }
}

// Stands in place of a main of its own, so that one program can run several test classes. The
// result of the run is passed on to the caller.
int runCfTimeTests(int argc, char **argv)
{
    CfTimeTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "CfTimeTest.moc"
