// Which lines a map takes and where they land: the detail for a scale, the
// turn of 360 degrees that brings a line to the field's longitudes, and the
// bins in sight.
#include "view/MapLinePlacement.h"

#include "dataset/MapLines.h"

#include <QtTest>

#include <vector>

namespace {

// Bins of 90 degrees; a short line east of Greenwich (10 ... 15 E, 40 N),
// one west of it (stored as 350 ... 355 E, 40 N) and one in the south
// (100 ... 105 E, 40 S).
MapLines threeLines()
{
    MapLines lines;
    lines.reset(90.0);
    const float east[4] = {10.0f, 40.0f, 15.0f, 40.0f};
    const float west[4] = {350.0f, 40.0f, 355.0f, 40.0f};
    const float south[4] = {100.0f, -40.0f, 105.0f, -40.0f};
    lines.startBin();   // 0 ... 90 E, 0 ... 90 N
    lines.addLine(east, 2, 1);
    lines.startBin();
    lines.startBin();
    lines.startBin();   // 270 ... 360 E, north
    lines.addLine(west, 2, 1);
    lines.startBin();
    lines.startBin();   // 90 ... 180 E, south
    lines.addLine(south, 2, 1);
    lines.finish();
    return lines;
}

// The first x of every strip placed.
std::vector<float> placedWests(const MapLinePlacement &placement)
{
    std::vector<float> wests;
    for (int start : placement.first())
        wests.push_back(placement.vertices()[2 * size_t(start)]);
    std::sort(wests.begin(), wests.end());
    return wests;
}

} // namespace

class MapLinePlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void detailFollowsTheScale_data();
    void detailFollowsTheScale();
    void linesMeetTheFieldsLongitudes_data();
    void linesMeetTheFieldsLongitudes();
    void onlyBinsInSight();
};

void MapLinePlacementTest::detailFollowsTheScale_data()
{
    QTest::addColumn<double>("degreesPerPixel");
    QTest::addColumn<unsigned>("installed");
    QTest::addColumn<int>("detail");
    const unsigned low = 0x7;   // crude, low, intermediate
    QTest::newRow("whole globe on 1000 pixels") << 0.36 << low << int(MapLineSource::Crude);
    QTest::newRow("a continent") << 0.05 << low << int(MapLineSource::Low);
    QTest::newRow("a coast") << 0.01 << low << int(MapLineSource::Intermediate);
    QTest::newRow("a harbour, finest installed") << 0.0005 << low << int(MapLineSource::Intermediate);
    QTest::newRow("a harbour, high installed") << 0.0005 << 0x1Fu << int(MapLineSource::Full);
    QTest::newRow("only crude installed") << 0.01 << 0x1u << int(MapLineSource::Crude);
    QTest::newRow("nothing installed") << 0.36 << 0u << -1;
}

void MapLinePlacementTest::detailFollowsTheScale()
{
    QFETCH(double, degreesPerPixel);
    QFETCH(unsigned, installed);
    QFETCH(int, detail);
    QCOMPARE(MapLinePlacement::detailFor(degreesPerPixel, installed), detail);
}

void MapLinePlacementTest::linesMeetTheFieldsLongitudes_data()
{
    QTest::addColumn<double>("west");
    QTest::addColumn<double>("east");
    QTest::addColumn<bool>("periodic");
    QTest::addColumn<std::vector<float>>("wests");
    QTest::newRow("across Greenwich, west negative") << -20.0 << 20.0 << false << std::vector<float>{-10.0f, 10.0f};
    QTest::newRow("east of Greenwich") << 0.0 << 40.0 << false << std::vector<float>{10.0f};
    QTest::newRow("past 360") << 340.0 << 380.0 << false << std::vector<float>{350.0f, 370.0f};
    QTest::newRow("globe from 180 W") << -180.0 << 180.0 << true << std::vector<float>{-10.0f, 10.0f, 100.0f};
    QTest::newRow("globe from 0") << 0.0 << 360.0 << true << std::vector<float>{10.0f, 100.0f, 350.0f};
    QTest::newRow("globe from 20 E") << 20.0 << 380.0 << true << std::vector<float>{100.0f, 350.0f, 370.0f};
}

void MapLinePlacementTest::linesMeetTheFieldsLongitudes()
{
    QFETCH(double, west);
    QFETCH(double, east);
    QFETCH(bool, periodic);
    QFETCH(std::vector<float>, wests);
    const MapLines lines = threeLines();
    MapLinePlacement placement;
    const MapLinePlacement::Box field{west, east, -90.0, 90.0};
    placement.place(lines, field, periodic, field);
    QCOMPARE(placedWests(placement), wests);
    for (int count : placement.count())
        QCOMPARE(count, 2);
}

// A view that sees only the north takes no line of the south; one that sees
// the globe twice over (zoomed out) takes each line once.
void MapLinePlacementTest::onlyBinsInSight()
{
    const MapLines lines = threeLines();
    MapLinePlacement placement;
    const MapLinePlacement::Box field{-180.0, 180.0, -90.0, 90.0};
    placement.place(lines, field, true, MapLinePlacement::Box{-30.0, 30.0, 10.0, 60.0});
    QCOMPARE(placedWests(placement), (std::vector<float>{-10.0f, 10.0f}));
    placement.place(lines, field, true, MapLinePlacement::Box{-540.0, 540.0, -90.0, 90.0});
    QCOMPARE(placement.count().size(), size_t(3));
    // Beyond the field's latitudes nothing is in sight.
    placement.place(lines, MapLinePlacement::Box{-180.0, 180.0, 0.0, 90.0}, true, field);
    QCOMPARE(placedWests(placement), (std::vector<float>{-10.0f, 10.0f}));
    placement.place(lines, MapLinePlacement::Box{-180.0, 180.0, 0.0, 90.0}, true,
                    MapLinePlacement::Box{-180.0, 180.0, -90.0, -1.0});
    QVERIFY(placement.empty());
}

int runMapLinePlacementTests(int argc, char **argv)
{
    MapLinePlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MapLinePlacementTest.moc"
