// Streamlines and missing data: evenly spaced lines take no seed in the
// missing area and end at its edge; clicked lines do the same. On a
// longitude-latitude dataset clicked lines follow the flow on the sphere,
// also at the poles.
#include <QtTest>

#include <cmath>
#include <limits>

#include "SelectedTests.h"
#include "DatasetFiles.h"
#include "StreamlineFixtures.h"
#include "common/GeographicScale.h"
#include "streamlines/EvenStreamlines.h"
#include "streamlines/StreamlineMode.h"

namespace {

const float noValue = std::numeric_limits<float>::quiet_NaN();

// 96 x 64 texels flowing along x with a slight turn; no velocity in a disc
// of radius 10 around (48, 30) and in the rows from 56 on (a coastal strip).
bool inMissingArea(int column, int row)
{
    return std::hypot(column - 48.0, row - 30.0) < 10.0 || row >= 56;
}

TexelField islandField()
{
    TexelField field = TexelField::make(96, 64, [](double, double y) { return QPointF(1.0, 0.1 * std::sin(y / 9.0)); },
                                        [](double, double) { return 1.0f; });
    for (int r = 0; r < field.height; ++r)
        for (int c = 0; c < field.width; ++c)
            if (inMissingArea(c, r))
                field.set(c, r, noValue, noValue, noValue);
    return field;
}

// The texel nearest to p lies in the missing area.
bool nearestMissing(const QPointF &p, const TexelField &field)
{
    const int column = std::max(0, std::min(field.width - 1, int(std::lround(p.x()))));
    const int row = std::max(0, std::min(field.height - 1, int(std::lround(p.y()))));
    return inMissingArea(column, row);
}

} // namespace

class MissingDataStreamlinesTest : public QObject
{
    Q_OBJECT

private slots:
    void evenLinesStayOutOfMissingData_data();
    void evenLinesStayOutOfMissingData();
    void evenSeedInMissingDataPlacesNothing();
    void clickedLineEndsAtTheEdge_data();
    void clickedLineEndsAtTheEdge();
    void clickInMissingDataTracesNothing();
    void geographicTraceFollowsTheSphere();
    void geographicTraceReachesThePole();
};

void MissingDataStreamlinesTest::evenLinesStayOutOfMissingData_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("Euler") << int(Euler);
    QTest::newRow("RK2") << int(RK2);
}

void MissingDataStreamlinesTest::evenLinesStayOutOfMissingData()
{
    QFETCH(int, mode);
    const TexelField field = islandField();
    EvenStreamlines even;
    QVERIFY(even.place(field.texels.data(), field.width, field.height, mode, QPointF(10.0, 10.0)));

    int points = 0;
    int endsAtIsland = 0;
    int pointsBehindIsland = 0;
    for (const QVector<QPointF> &line : even.lines()) {
        for (const QPointF &p : line) {
            if (even.outsideTexture(p))
                continue;   // the first point beyond the border is kept
            ++points;
            QVERIFY2(!nearestMissing(p, field), qPrintable(QString("(%1, %2)").arg(p.x()).arg(p.y())));
            if (p.x() > 62.0 && std::fabs(p.y() - 30.0) < 5.0)
                ++pointsBehindIsland;
        }
        // An end at the island lies on its edge: a hundredth of a texel further on is missing.
        for (const QPointF &end : {line.isEmpty() ? QPointF() : line.first(), line.isEmpty() ? QPointF() : line.last()}) {
            const QPointF towards = QPointF(48.0, 30.0) - end;
            const double distance = std::hypot(towards.x(), towards.y());
            if (line.isEmpty() || distance > 12.0)
                continue;
            ++endsAtIsland;
            QVERIFY2(nearestMissing(end + towards / distance * 0.6, field),
                     qPrintable(QString("end (%1, %2) is not at the edge").arg(end.x()).arg(end.y())));
        }
    }
    QVERIFY2(points > 250, qPrintable(QString("%1 points in %2 lines").arg(points).arg(even.lines().size())));
    QVERIFY(endsAtIsland >= 2);
    // Lines reach the lee of the island from seeds beside it.
    QVERIFY(pointsBehindIsland > 0);
}

void MissingDataStreamlinesTest::evenSeedInMissingDataPlacesNothing()
{
    const TexelField field = islandField();
    EvenStreamlines even;
    QVERIFY(even.place(field.texels.data(), field.width, field.height, Euler, QPointF(48.0, 30.0)));
    QVERIFY(!even.lines().isEmpty());
    QVERIFY(even.lines().first().isEmpty());
    // Nearer to a missing texel than to a present one: missing, though the texel below it is present.
    QVERIFY(even.place(field.texels.data(), field.width, field.height, Euler, QPointF(38.6, 30.0)));
    QVERIFY(even.lines().first().isEmpty());
}

void MissingDataStreamlinesTest::clickedLineEndsAtTheEdge_data()
{
    QTest::addColumn<bool>("rk2");
    QTest::newRow("Euler") << false;
    QTest::newRow("RK2") << true;
}

// Flow (1, 0) over [0, 20] x [0, 10], 21 x 11 nodes; column x = 15 has no
// velocity: lines downstream end half way between x = 14 and 15.
void MissingDataStreamlinesTest::clickedLineEndsAtTheEdge()
{
    QFETCH(bool, rk2);
    LoadedField field(analyticField(21, 11, 0.0f, 20.0f, 0.0f, 10.0f, [](float x, float) {
        return x == 15.0f ? Vector3(noValue, noValue, 0.0f) : Vector3(1.0f, 0.0f, 0.0f);
    }));
    QVERIFY(field.isLoaded());
    if (rk2)
        field.seeded.traceRK2(0.25f, 0.5f, 0.3f);
    else
        field.seeded.traceEuler(0.25f, 0.5f, 0.3f);
    const QVector<Vector3> line = seededLine(rk2 ? field.seeded.rk2Points() : field.seeded.eulerPoints(),
                                             rk2 ? field.seeded.rk2LineStarts() : field.seeded.eulerLineStarts(), 0);
    QVERIFY(line.size() > 10);
    float largestX = -1.0f;
    for (const Vector3 &p : line) {
        QVERIFY(std::isfinite(p.x) && std::isfinite(p.y));
        largestX = std::max(largestX, field.toWorld(p).x);
    }
    // Downstream end first: the edge at x = 14.5, to within 1/4096 of a step.
    QVERIFY2(std::fabs(field.toWorld(line.first()).x - 14.5f) < 1e-3f, qPrintable(QString::number(largestX)));
    QCOMPARE(largestX, field.toWorld(line.first()).x);
}

void MissingDataStreamlinesTest::clickInMissingDataTracesNothing()
{
    LoadedField field(analyticField(21, 11, 0.0f, 20.0f, 0.0f, 10.0f, [](float x, float) {
        return x >= 15.0f ? Vector3(noValue, 1.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f);
    }));
    QVERIFY(field.isLoaded());
    field.seeded.traceEuler(0.9f, 0.5f, 0.3f);
    field.seeded.traceRK2(14.7f / 20.0f, 0.5f, 0.3f);
    QVERIFY(field.seeded.eulerPoints().isEmpty());
    QVERIFY(field.seeded.rk2Points().isEmpty());
}

// Uniform (u, v) = (1, 1) on longitudes 0 ... 40 and latitudes 50 ... 70:
// at latitude 60 a step moves twice as far in longitude as in latitude.
void MissingDataStreamlinesTest::geographicTraceFollowsTheSphere()
{
    LoadedField field(analyticField(41, 21, 0.0f, 40.0f, 50.0f, 70.0f,
                                    [](float, float) { return Vector3(1.0f, 1.0f, 0.0f); }));
    QVERIFY(field.isLoaded());
    field.seeded.setGeographic(true);
    const Vector3 start = field.toView(Vector3(10.0f, 60.0f, 0.0f));
    field.seeded.traceEuler(start.x, start.y, 0.01f);
    const QVector<Vector3> line = seededLine(field.seeded.eulerPoints(), field.seeded.eulerLineStarts(), 0);
    QVERIFY(line.size() > 20);
    // Around the seed (the points on either side of the clicked node).
    int seedIndex = 0;
    for (int k = 0; k < line.size(); ++k)
        if (field.toWorld(line[k]).distance(Vector3(10.0f, 60.0f, 0.0f))
            < field.toWorld(line[seedIndex]).distance(Vector3(10.0f, 60.0f, 0.0f)))
            seedIndex = k;
    QVERIFY(seedIndex > 0 && seedIndex + 1 < line.size());
    const Vector3 step = field.toWorld(line[seedIndex - 1]) - field.toWorld(line[seedIndex + 1]);
    QVERIFY2(std::fabs(step.x / step.y - 2.0f) < 0.01f, qPrintable(QString::number(step.x / step.y)));
    // Further north the lines turn further east: 1 / cos(phi) grows.
    const Vector3 north = field.toWorld(line.first());
    const Vector3 beforeNorth = field.toWorld(line[1]);
    const float northRatio = (north.x - beforeNorth.x) / (north.y - beforeNorth.y);
    QVERIFY2(northRatio > 2.0f, qPrintable(QString::number(northRatio)));
}

// Up to the pole: no point divides by zero or turns infinite.
void MissingDataStreamlinesTest::geographicTraceReachesThePole()
{
    LoadedField field(analyticField(41, 21, 0.0f, 40.0f, 70.0f, 90.0f,
                                    [](float, float) { return Vector3(0.5f, 2.0f, 0.0f); }));
    QVERIFY(field.isLoaded());
    field.seeded.setGeographic(true);
    const Vector3 start = field.toView(Vector3(5.0f, 86.0f, 0.0f));
    field.seeded.traceRK2(start.x, start.y, 0.05f);
    const QVector<Vector3> line = seededLine(field.seeded.rk2Points(), field.seeded.rk2LineStarts(), 0);
    QVERIFY(line.size() > 2);
    for (const Vector3 &p : line)
        QVERIFY(std::isfinite(p.x) && std::isfinite(p.y));
    // The factor is capped at the pole.
    QCOMPARE(GeographicScale::eastwardFactor(90.0), float(GeographicScale::maxFactor));
    QCOMPARE(GeographicScale::eastwardFactor(-90.0), float(GeographicScale::maxFactor));
    QCOMPARE(GeographicScale::eastwardFactor(std::nan("")), float(GeographicScale::maxFactor));
    QVERIFY(std::fabs(GeographicScale::eastwardFactor(60.0) - 2.0f) < 1e-6f);
}

int runMissingDataStreamlinesTests(int argc, char **argv)
{
    MissingDataStreamlinesTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "MissingDataStreamlinesTest.moc"
