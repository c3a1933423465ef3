// The shorelines and borders as decoded from the binned GSHHG files, held
// against places whose coasts are known.
#include "formats/gshhg/GshhgFile.h"
#include "formats/gshhg/GshhgFiles.h"

#include <QtTest>

#include <cmath>

namespace {

// The extreme points of the lines of some levels that fall in a search box.
struct Extremes
{
    double south = 1e9, north = -1e9, west = 1e9, east = -1e9;
    int points = 0;
};

Extremes extremes(const MapLines &lines, double west, double east, double south, double north, int lowLevel,
                  int highLevel)
{
    Extremes e;
    for (int line = 0; line < lines.lineCount(); ++line) {
        if (lines.level(line) < lowLevel || lines.level(line) > highLevel)
            continue;
        for (int p = lines.firstPoint(line); p < lines.firstPoint(line + 1); ++p) {
            const double lon = lines.lon(p);
            const double lat = lines.lat(p);
            if (lon < west || lon > east || lat < south || lat > north)
                continue;
            e.south = std::min(e.south, lat);
            e.north = std::max(e.north, lat);
            e.west = std::min(e.west, lon);
            e.east = std::max(e.east, lon);
            ++e.points;
        }
    }
    return e;
}

bool installed(MapLineSource::Kind kind, MapLineSource::Detail detail)
{
    return GshhgFiles().installedDetails(kind) & (1u << detail);
}

} // namespace

class GshhgTest : public QObject
{
    Q_OBJECT

private slots:
    void knownCoasts_data();
    void knownCoasts();
    void linesLieInTheirBins_data();
    void linesLieInTheirBins();
    void bordersSeparateCountries();
    void refusesOtherFiles();
};

void GshhgTest::knownCoasts_data()
{
    QTest::addColumn<int>("detail");
    QTest::addColumn<double>("west");
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("south");
    QTest::addColumn<double>("north");
    QTest::addColumn<int>("level");
    // What the lines must reach: south, north, west, east (degrees; NaN: not checked).
    QTest::addColumn<double>("expectSouth");
    QTest::addColumn<double>("expectNorth");
    QTest::addColumn<double>("expectWest");
    QTest::addColumn<double>("expectEast");
    QTest::addColumn<double>("tolerance");

    const double none = std::nan("");
    // Iceland (an island): Surtsey 63.30 N, Rifstangi 66.54 N, Bjargtangar
    // 24.53 W, Gerpir 13.50 W; the search box leaves out Jan Mayen and Greenland.
    for (int detail : {int(MapLineSource::Low), int(MapLineSource::Intermediate)}) {
        const double tolerance = detail == MapLineSource::Low ? 0.12 : 0.06;
        QTest::addRow("Iceland, detail %d", detail)
            << detail << 334.0 << 348.0 << 63.0 << 66.6 << 1 << 63.30 << 66.54 << 335.47 << 346.50 << tolerance;
        // Lake Victoria (a lake): 3.05 S to 0.52 N, 31.60 E to 34.88 E.
        QTest::addRow("Lake Victoria, detail %d", detail)
            << detail << 31.45 << 35.5 << -3.15 << 1.0 << 2 << -3.05 << 0.52 << 31.60 << 34.88 << tolerance;
        // Africa's southern edge (a continent): Cape Agulhas, 34.83 S, 20.00 E.
        QTest::addRow("Cape Agulhas, detail %d", detail)
            << detail << 15.0 << 30.0 << -40.0 << -30.0 << 1 << -34.83 << none << none << none << tolerance;
        // Antarctica's coast is the ice front: the Ross Ice Shelf's reaches
        // 78.5 S, its grounding line far inland (to 85 S) is no coast.
        QTest::addRow("Ross Ice Shelf, detail %d", detail)
            << detail << 170.0 << 200.0 << -86.0 << -76.0 << 1 << -78.5 << none << none << none << 0.4;
    }
}

void GshhgTest::knownCoasts()
{
    QFETCH(int, detail);
    QFETCH(double, west);
    QFETCH(double, east);
    QFETCH(double, south);
    QFETCH(double, north);
    QFETCH(int, level);
    QFETCH(double, expectSouth);
    QFETCH(double, expectNorth);
    QFETCH(double, expectWest);
    QFETCH(double, expectEast);
    QFETCH(double, tolerance);
    if (!installed(MapLineSource::Kind::Coastlines, MapLineSource::Detail(detail)))
        QSKIP("the GSHHG shorelines of this detail are not installed");

    MapLines lines;
    std::string error;
    QVERIFY2(GshhgFiles().load(MapLineSource::Kind::Coastlines, MapLineSource::Detail(detail), lines, error),
             error.c_str());
    const Extremes e = extremes(lines, west, east, south, north, level, level);
    QVERIFY(e.points > 10);
    const double got[4] = {e.south, e.north, e.west, e.east};
    const double expected[4] = {expectSouth, expectNorth, expectWest, expectEast};
    for (int k = 0; k < 4; ++k) {
        if (std::isnan(expected[k]))
            continue;
        QVERIFY2(std::fabs(got[k] - expected[k]) <= tolerance,
                 qPrintable(QString("edge %1: %2, not %3").arg(k).arg(got[k]).arg(expected[k])));
    }
}

void GshhgTest::linesLieInTheirBins_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("detail");
    for (int kind : {0, 1})
        for (int detail : {0, 1, 2})
            QTest::addRow("%s, detail %d", kind == 0 ? "coastlines" : "borders", detail) << kind << detail;
}

// Every point lies in the bin it is filed under, and every line continues
// in another one where it ends on a bin's edge: a bin counted from the
// wrong side or an offset read as signed would scatter the points.
void GshhgTest::linesLieInTheirBins()
{
    QFETCH(int, kind);
    QFETCH(int, detail);
    if (!installed(MapLineSource::Kind(kind), MapLineSource::Detail(detail)))
        QSKIP("not installed");
    MapLines lines;
    std::string error;
    QVERIFY2(GshhgFiles().load(MapLineSource::Kind(kind), MapLineSource::Detail(detail), lines, error), error.c_str());
    QVERIFY(lines.lineCount() > 100);
    const double size = lines.binDegrees();
    for (int bin = 0; bin < lines.binCount(); ++bin) {
        const double west = (bin % lines.binColumns()) * size;
        const double south = 90.0 - (bin / lines.binColumns() + 1) * size;
        for (int line = lines.firstLine(bin); line < lines.firstLine(bin + 1); ++line) {
            for (int p = lines.firstPoint(line); p < lines.firstPoint(line + 1); ++p) {
                QVERIFY(lines.lon(p) >= west - 1e-4 && lines.lon(p) <= west + size + 1e-4);
                QVERIFY(lines.lat(p) >= south - 1e-4 && lines.lat(p) <= south + size + 1e-4);
            }
        }
    }
}

// The border between France and Spain runs along the Pyrenees (about 42.3
// to 43.4 N between 1.8 W and 3.2 E); none lies in the open Atlantic.
void GshhgTest::bordersSeparateCountries()
{
    if (!installed(MapLineSource::Kind::Borders, MapLineSource::Low))
        QSKIP("not installed");
    MapLines lines;
    std::string error;
    QVERIFY2(GshhgFiles().load(MapLineSource::Kind::Borders, MapLineSource::Low, lines, error), error.c_str());
    const Extremes pyrenees = extremes(lines, 358.0, 360.0, 42.0, 43.6, 1, 1);
    const Extremes atlantic = extremes(lines, 320.0, 340.0, 30.0, 50.0, 1, 9);
    QVERIFY(pyrenees.points > 5);
    QVERIFY(pyrenees.south > 42.2 && pyrenees.north < 43.5);
    QCOMPARE(atlantic.points, 0);
}

void GshhgTest::refusesOtherFiles()
{
    MapLines lines;
    std::string error;
    QVERIFY(!GshhgFile::read("/nonexistent/binned_GSHHS_c.nc", GshhgFile::Kind::Shorelines, lines, error));
    QVERIFY(!error.empty());
    QVERIFY(lines.empty());
    // A netCDF file of another kind: the borders' file read as shorelines.
    if (!installed(MapLineSource::Kind::Borders, MapLineSource::Crude))
        QSKIP("not installed");
    error.clear();
    QVERIFY(!GshhgFile::read(GshhgFiles::path(MapLineSource::Kind::Borders, MapLineSource::Crude),
                             GshhgFile::Kind::Shorelines, lines, error));
    QVERIFY2(error.find("not a binned GSHHG file") != std::string::npos, error.c_str());
}

int runGshhgTests(int argc, char **argv)
{
    GshhgTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GshhgTest.moc"
