#include "SelectedTests.h"
#include "dataset/Dataset.h"

#include <QtTest>

#include <cmath>
#include <limits>

#include "DatasetFiles.h"
#include "StreamlineFixtures.h"
#include "dataset/SampleCell.h"
#include "streamlines/EvenStreamlines.h"
#include "streamlines/SeededStreamlines.h"
#include "streamlines/StreamlineMode.h"
#include "view/FieldTexels.h"

Q_DECLARE_METATYPE(QPointF)
Q_DECLARE_METATYPE(DatasetFiles)

namespace {

bool insideUnitSquare(const Vector3 &p)
{
    return p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f;
}

bool isFinite(const Vector3 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool same(const Vector3 &a, const Vector3 &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool same(const QVector<Vector3> &a, const QVector<Vector3> &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const Vector3 &p, const Vector3 &q) { return same(p, q); });
}

// Index of the first of the two equal neighbours that join the halves of a line.
int joinIndex(const QVector<Vector3> &line)
{
    for (int k = 0; k + 1 < line.size(); ++k) {
        if (same(line[k], line[k + 1]))
            return k;
    }
    return -1;
}

// Radius drift of the downstream half after a number of steps, in world units.
double downstreamRadiusDrift(const LoadedField &field, const QVector<Vector3> &line, int steps)
{
    const int join = joinIndex(line);
    if (join < steps)
        return std::numeric_limits<double>::quiet_NaN();
    const Vector3 start = field.toWorld(line[join]);
    const Vector3 later = field.toWorld(line[join - steps]);
    return std::fabs(std::hypot(later.x, later.y) - std::hypot(start.x, start.y));
}

// The loop test as seen from a finished half: would point m of the half
// (points in tracing order, the half starting the line) end it? Its predecessor
// sets the distance; the line's first point and the four points before the
// predecessor do not count.
bool loopTestEnds(const QVector<Vector3> &half, int m)
{
    const float stepDistance = half[m - 1].distance(half[m]);
    for (int k = m - 6; k > 0; --k) {
        if (half[k].distance(half[m]) < stepDistance)
            return true;
    }
    return false;
}

// Checks a finished line against the loop test, half by half in tracing
// order: no stored point but the last of a half would have ended it; when
// loopEnds is set the last point of each half did.
void verifyLoopTest(const QVector<Vector3> &line, bool loopEnds)
{
    const int join = joinIndex(line);
    QVERIFY(join >= 0);
    QVector<Vector3> downstream = line.mid(0, join + 1);
    std::reverse(downstream.begin(), downstream.end());
    for (int m = 1; m < downstream.size(); ++m) {
        const bool last = m + 1 == downstream.size();
        if (!last || loopEnds)
            QVERIFY2(loopTestEnds(downstream, m) == last, qPrintable(QString("downstream point %1").arg(m)));
    }
    // Upstream the reversed downstream half belongs to the line being tested.
    for (int m = join + 1; m < line.size(); ++m) {
        const bool last = m + 1 == line.size();
        if (!last || loopEnds)
            QVERIFY2(loopTestEnds(line, m) == last, qPrintable(QString("upstream point %1").arg(m)));
    }
}

Vector3 bilinear(double tx, double ty, const Vector3 &v00, const Vector3 &v10,
                 const Vector3 &v01, const Vector3 &v11)
{
    auto mix = [&](int axis) {
        return float((1 - tx) * (1 - ty) * v00[axis] + tx * (1 - ty) * v10[axis]
                     + (1 - tx) * ty * v01[axis] + tx * ty * v11[axis]);
    };
    return Vector3(mix(0), mix(1), 0.0f);
}

// A non-linear field on a rectilinear grid with uneven spacing.
Vector3 curvedVelocity(float x, float y)
{
    return Vector3(x * y + 1.0f, x * x - y, 0.0f);
}

DatasetFiles unevenGrid(bool yFastest)
{
    DatasetFiles files;
    files.dimX = 5;
    files.dimY = 6;
    files.xs = {0.0f, 1.0f, 3.0f, 6.0f, 10.0f};
    files.ys = {0.0f, 2.0f, 3.0f, 7.0f, 8.0f, 9.0f};
    files.yFastest = yFastest;
    const std::vector<float> xs = files.xs;
    const std::vector<float> ys = files.ys;
    files.record = [xs, ys](int i, int j) {
        const Vector3 v = curvedVelocity(xs[i], ys[j]);
        return std::vector<float>{v.x, v.y, 0.0f};
    };
    return files;
}

double distance(const QPointF &a, const QPointF &b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

bool outside(const QPointF &p, const TexelField &field)
{
    return !(p.x() >= 0 && p.y() >= 0 && p.x() < field.width && p.y() < field.height);
}

int insidePointCount(const EvenStreamlines &even, const TexelField &field)
{
    int count = 0;
    for (const auto &line : even.lines()) {
        for (const QPointF &p : line)
            count += outside(p, field) ? 0 : 1;
    }
    return count;
}

} // namespace

class TestStreamlines : public QObject
{
    Q_OBJECT

private slots:
    // Seeded streamlines.
    void eulerSpiralsOutwardsRK2KeepsItsCircle();
    void loopTestHoldsOnEveryLineOfACellularFlow();
    void lineCrossesTheFirstCellToTheBorder();
    void uniformFieldGivesStraightLinesThroughRepeatedP1_data();
    void uniformFieldGivesStraightLinesThroughRepeatedP1();
    void modeChoosesTheFamilies_data();
    void modeChoosesTheFamilies();
    void lineStartsGrowWithEachClickAndClearResets();
    void zeroVelocityAtTheSeedNode();
    void unusableStepSizesEndTheTrace_data();
    void unusableStepSizesEndTheTrace();
    void creepingLineEndsAtThePointLimit();
    void slowRegionOfAWideFieldIsPassed();
    void hostileVelocitiesEndTheTrace_data();
    void hostileVelocitiesEndTheTrace();
    void sampleVelocityIsBilinearInTheCell_data();
    void sampleVelocityIsBilinearInTheCell();
    void samplesAtTheEdgesNeverReachTheFarSide_data();
    void samplesAtTheEdgesNeverReachTheFarSide();
    void resetRestoresTheDefaults();

    // Evenly spaced streamlines.
    void settingsFollowThePanelValues();
    void prepareRefusesAStepNotAboveDTest();
    void texelDecodingAndBilinearDirection();
    void placementKeepsItsDistances();
    void rowScaleFollowsTheWorld_data();
    void rowScaleFollowsTheWorld();
    void placementIsDeterministic();
    void linesFollowTheDirectionRuleOfTheMode_data();
    void linesFollowTheDirectionRuleOfTheMode();
    void halvesEndWithOnePointOutside();
    void zeroDirectionSumEndsTheLine_data();
    void zeroDirectionSumEndsTheLine();
    void closedOrbitsWithZeroDTestEnd_data();
    void closedOrbitsWithZeroDTestEnd();
    void largeDSepIsLimitedToOneCell();
    void rejectedFirstSeedGivesOneEmptyEntry_data();
    void rejectedFirstSeedGivesOneEmptyEntry();
    void unusableTexelsEndTheLines();
    // Both kinds.
    void clickedLineFollowsThePlacedLine_data();
    void clickedLineFollowsThePlacedLine();
};

// --- Seeded streamlines -------------------------------------------------------

void TestStreamlines::eulerSpiralsOutwardsRK2KeepsItsCircle()
{
    // Solid-body rotation about the origin: every exact path is a circle.
    LoadedField field(rotationField(101, 101));
    QVERIFY(field.isLoaded());
    field.seeded.traceEuler(0.75f, 0.5f, 0.01f);     // world (0.5, 0), radius 0.5
    field.seeded.traceRK2(0.75f, 0.5f, 0.01f);
    const QVector<Vector3> euler = seededLine(field.seeded.eulerPoints(), field.seeded.eulerLineStarts(), 0);
    const QVector<Vector3> rk2 = seededLine(field.seeded.rk2Points(), field.seeded.rk2LineStarts(), 0);

    // Nearly one turn (600 of about 628 steps): Euler grows the radius by a
    // factor (1 + h^2)^(steps / 2), about 3 %; the midpoint rule stays on it.
    const double eulerDrift = downstreamRadiusDrift(field, euler, 600);
    const double rk2Drift = downstreamRadiusDrift(field, rk2, 600);
    QVERIFY2(eulerDrift > 0.01 && eulerDrift < 0.02, qPrintable(QString::number(eulerDrift)));
    QVERIFY2(rk2Drift < 5e-4, qPrintable(QString::number(rk2Drift)));
    QVERIFY(rk2Drift * 20 < eulerDrift);

    // The RK2 line comes back to its start after one turn and the loop test
    // ends it there, inside the field; the Euler spiral passes its start
    // farther out than one step and goes on.
    const int rk2Join = joinIndex(rk2);
    QVERIFY2(rk2Join >= 620 && rk2Join <= 640, qPrintable(QString::number(rk2Join)));
    for (const Vector3 &p : rk2)
        QVERIFY(insideUnitSquare(p));
    QVERIFY(joinIndex(euler) > 1000);

    // Every stored point passed the loop test but the last of each half: the
    // circle ends by it, the spiral at the border of the grid.
    verifyLoopTest(rk2, true);
    verifyLoopTest(euler, false);
}

void TestStreamlines::loopTestHoldsOnEveryLineOfACellularFlow()
{
    // Cells of closed orbits with a drift across them: lines circle, spiral and
    // pass close by their own earlier turns.
    LoadedField field(analyticField(81, 61, 0.0f, 4.0f, 0.0f, 3.0f, [](float x, float y) {
        const float pi = float(M_PI);
        return Vector3(std::sin(pi * x) * std::cos(pi * y) + 0.05f * y, -std::cos(pi * x) * std::sin(pi * y), 0.0f);
    }));
    QVERIFY(field.isLoaded());
    field.seeded.setMode(EulerRK2);
    field.seeded.setEulerStepSize(0.02f);
    field.seeded.setRK2StepSize(0.05f);
    for (int i = 1; i < 8; ++i) {
        for (int j = 1; j < 6; ++j)
            field.seeded.seedStreamline(i / 8.0f + 0.013f * j, j / 6.0f);
    }
    int longest = 0;
    for (int family = 0; family < 2; ++family) {
        const QVector<Vector3> &points = family == 0 ? field.seeded.eulerPoints() : field.seeded.rk2Points();
        const QVector<int> &starts = family == 0 ? field.seeded.eulerLineStarts() : field.seeded.rk2LineStarts();
        QCOMPARE(starts.size(), 36);
        for (int line = 0; line + 1 < starts.size(); ++line) {
            const QVector<Vector3> traced = seededLine(points, starts, line);
            longest = std::max(longest, int(traced.size()));
            verifyLoopTest(traced, false);
            if (QTest::currentTestFailed())
                return;
        }
    }
    QVERIFY(longest > 300);
}

// A flow towards the grid's first node carries a line through the first cell
// to the field's border.
void TestStreamlines::lineCrossesTheFirstCellToTheBorder()
{
    LoadedField field(analyticField(11, 11, 0.0f, 1.0f, 0.0f, 1.0f, [](float, float) { return Vector3(-1, -1, 0); }));
    QVERIFY(field.isLoaded());
    field.seeded.setMode(RK2);
    field.seeded.setRK2StepSize(0.01f);
    field.seeded.seedStreamline(0.5f, 0.5f);    // world (0.5, 0.5)
    const QVector<Vector3> line = seededLine(field.seeded.rk2Points(), field.seeded.rk2LineStarts(), 0);
    QVERIFY(!line.isEmpty());
    // View y is 1 - grid y: the line's lowest grid point is its highest view point.
    float lowestX = 1.0f;
    float lowestY = 1.0f;
    for (const Vector3 &p : line) {
        lowestX = std::min(lowestX, p.x);
        lowestY = std::min(lowestY, 1.0f - p.y);
    }
    // The line leaves the field by its lower left corner: one point beyond it.
    QVERIFY2(lowestX < 0.0f && lowestY < 0.0f, qPrintable(QString("%1, %2").arg(lowestX).arg(lowestY)));
}

void TestStreamlines::uniformFieldGivesStraightLinesThroughRepeatedP1_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("Euler") << int(Euler);
    QTest::newRow("RK2") << int(RK2);
}

void TestStreamlines::uniformFieldGivesStraightLinesThroughRepeatedP1()
{
    QFETCH(int, mode);
    // Towards the right and the left side: the downstream half leaves through
    // the right side, the upstream half through the left side.
    const Vector3 velocity(1.0f, 0.1f, 0.0f);
    LoadedField field(analyticField(41, 21, 0.0f, 4.0f, 0.0f, 2.0f,
                                    [velocity](float, float) { return velocity; }));
    QVERIFY(field.isLoaded());
    field.seeded.setMode(mode);
    field.seeded.setEulerStepSize(0.05f);
    field.seeded.setRK2StepSize(0.05f);
    field.seeded.seedStreamline(0.53f, 0.46f);  // world (2.12, 1.08), between nodes

    const bool euler = mode == Euler;
    const QVector<Vector3> &points = euler ? field.seeded.eulerPoints() : field.seeded.rk2Points();
    const QVector<int> &starts = euler ? field.seeded.eulerLineStarts() : field.seeded.rk2LineStarts();
    QCOMPARE(starts, QVector<int>({0, points.size()}));
    const QVector<Vector3> line = seededLine(points, starts, 0);

    // The line passes through the clicked point, stored twice where the halves meet.
    const Vector3 p1 = field.toView(field.toWorld(Vector3(0.53f, 0.46f, 0.0f)));
    const int join = joinIndex(line);
    QVERIFY(join > 0);
    QVERIFY(same(line[join], p1));
    QVERIFY(same(line[join + 1], p1));

    // Straight, running from the downstream end (reversed half) to the upstream end.
    const Vector3 start = field.toWorld(p1);
    for (int k = 0; k < line.size(); ++k) {
        const Vector3 w = field.toWorld(line[k]);
        const float cross = (w.x - start.x) * velocity.y - (w.y - start.y) * velocity.x;
        QVERIFY2(std::fabs(cross) < 1e-4f, qPrintable(QString("point %1").arg(k)));
        if (k + 1 < line.size() && k != join)
            QVERIFY(field.toWorld(line[k + 1]).x < w.x);
    }
    // Each half leaves the field with one point beyond its side (a midpoint
    // of RK2 beyond the side takes the side's velocity); the others lie inside.
    for (int k = 1; k + 1 < line.size(); ++k)
        QVERIFY(insideUnitSquare(line[k]));
    QVERIFY(field.toWorld(line.last()).x < 0.0f);
    QVERIFY(field.toWorld(line.first()).x > 4.0f);
    QVERIFY(!field.seeded.isTracing());
}

void TestStreamlines::modeChoosesTheFamilies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("eulerLines");
    QTest::addColumn<int>("rk2Lines");
    QTest::newRow("Euler") << int(Euler) << 1 << 0;
    QTest::newRow("RK2") << int(RK2) << 0 << 1;
    QTest::newRow("Euler and RK2") << int(EulerRK2) << 1 << 1;
    QTest::newRow("unknown mode") << 7 << 0 << 0;
}

void TestStreamlines::modeChoosesTheFamilies()
{
    QFETCH(int, mode);
    QFETCH(int, eulerLines);
    QFETCH(int, rk2Lines);
    LoadedField field(analyticField(21, 21, -1.0f, 1.0f, -1.0f, 1.0f,
                                    [](float x, float y) { return Vector3(1.0f + 0.2f * y, 0.3f * x, 0.0f); }));
    QVERIFY(field.isLoaded());
    field.seeded.setMode(mode);
    field.seeded.seedStreamline(0.3f, 0.6f);
    QCOMPARE(field.seeded.eulerLineStarts().size(), 1 + eulerLines);
    QCOMPARE(field.seeded.rk2LineStarts().size(), 1 + rk2Lines);
    QCOMPARE(field.seeded.eulerLineStarts().last(), field.seeded.eulerPoints().size());
    QCOMPARE(field.seeded.rk2LineStarts().last(), field.seeded.rk2Points().size());
    if (eulerLines && rk2Lines) {
        // Both lines pass through the clicked point P1.
        const QVector<Vector3> euler = seededLine(field.seeded.eulerPoints(), field.seeded.eulerLineStarts(), 0);
        const QVector<Vector3> rk2 = seededLine(field.seeded.rk2Points(), field.seeded.rk2LineStarts(), 0);
        QVERIFY(joinIndex(euler) >= 0);
        QVERIFY(same(euler[joinIndex(euler)], rk2[joinIndex(rk2)]));
        QVERIFY(!same(euler, rk2));
    }
}

void TestStreamlines::lineStartsGrowWithEachClickAndClearResets()
{
    LoadedField field(analyticField(21, 21, 0.0f, 1.0f, 0.0f, 1.0f,
                                    [](float, float y) { return Vector3(1.0f, y - 0.5f, 0.0f); }));
    QVERIFY(field.isLoaded());
    SeededStreamlines &seeded = field.seeded;
    seeded.setMode(EulerRK2);
    seeded.setEulerStepSize(0.02f);
    seeded.setRK2StepSize(0.05f);
    seeded.seedStreamline(0.5f, 0.3f);
    const int first = seeded.eulerPoints().size();
    QCOMPARE(seeded.eulerLineStarts(), QVector<int>({0, first}));
    // Each family uses its own step: the lines differ in length.
    QVERIFY(seeded.rk2Points().size() < first);

    seeded.seedStreamline(0.5f, 0.7f);
    QCOMPARE(seeded.eulerLineStarts().size(), 3);
    QCOMPARE(seeded.eulerLineStarts()[1], first);
    QCOMPARE(seeded.eulerLineStarts()[2], seeded.eulerPoints().size());
    QVERIFY(seeded.eulerPoints().size() > first);

    // Changing settings leaves the stored lines alone.
    const QVector<Vector3> before = seeded.eulerPoints();
    seeded.setMode(RK2);
    seeded.setEulerStepSize(0.3f);
    QVERIFY(same(seeded.eulerPoints(), before));

    seeded.clear();
    QVERIFY(seeded.eulerPoints().isEmpty());
    QVERIFY(seeded.rk2Points().isEmpty());
    QCOMPARE(seeded.eulerLineStarts(), QVector<int>({0}));
    QCOMPARE(seeded.rk2LineStarts(), QVector<int>({0}));
}

void TestStreamlines::zeroVelocityAtTheSeedNode()
{
    // Uniform flow along x, except the node at world (2, 1), which stands still.
    LoadedField field(analyticField(41, 21, 0.0f, 4.0f, 0.0f, 2.0f, [](float x, float y) {
        return x == 2.0f && y == 1.0f ? Vector3() : Vector3(1.0f, 0.0f, 0.0f);
    }));
    QVERIFY(field.isLoaded());
    // On the node the velocity is the node's own, zero: the line is that
    // point alone, stored once for each half.
    field.seeded.traceEuler(0.5f, 0.5f, 0.05f);
    const Vector3 node = field.toView(Vector3(2.0f, 1.0f, 0.0f));
    QCOMPARE(field.seeded.eulerPoints().size(), 2);
    QVERIFY(same(field.seeded.eulerPoints()[0], node));
    QVERIFY(same(field.seeded.eulerPoints()[1], node));

    // A quarter of a cell to its right a quarter of the flow remains: the
    // line runs downstream out of the field, and upstream it comes ever
    // closer to the still node, which the flow reaches only in the limit.
    field.seeded.traceEuler(0.50625f, 0.5f, 0.05f);
    const QVector<Vector3> line = seededLine(field.seeded.eulerPoints(), field.seeded.eulerLineStarts(), 1);
    QVERIFY(field.toWorld(line.first()).x > 4.0f);
    for (int k = joinIndex(line) + 1; k < line.size(); ++k) {
        QVERIFY(field.toWorld(line[k]).x >= 2.0f);
        QVERIFY(field.toWorld(line[k]).x <= field.toWorld(line[k - 1]).x);
    }
    QVERIFY(field.toWorld(line.last()).x - 2.0f < 1e-4f);
}

void TestStreamlines::unusableStepSizesEndTheTrace_data()
{
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("points");
    // A zero step is refused: no line at all.
    QTest::newRow("zero") << 0.0f << -1;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << -1;
    // A step too small to move the particle ends each half after its first
    // point (the seed lies off the axes: beside a zero coordinate the same step
    // would still move it).
    QTest::newRow("below the position's precision") << 1e-30f << 2;
}

void TestStreamlines::unusableStepSizesEndTheTrace()
{
    QFETCH(float, step);
    QFETCH(int, points);
    LoadedField field(rotationField(21, 21));
    QVERIFY(field.isLoaded());
    field.seeded.traceEuler(0.8f, 0.3f, step);
    field.seeded.traceRK2(0.8f, 0.3f, step);
    if (points < 0) {
        QCOMPARE(field.seeded.eulerLineStarts(), QVector<int>({0}));
        QCOMPARE(field.seeded.rk2LineStarts(), QVector<int>({0}));
    } else {
        QCOMPARE(field.seeded.eulerLineStarts(), QVector<int>({0, points}));
        QCOMPARE(field.seeded.rk2LineStarts(), QVector<int>({0, points}));
    }
}

void TestStreamlines::creepingLineEndsAtThePointLimit()
{
    // Just above the stopping speed on a wide grid: each step moves the view
    // point by about one unit in the last place, and nothing else ends it.
    LoadedField field(analyticField(24, 20, 0.0f, 23.0f, 0.0f, 19.0f,
                                    [](float, float) { return Vector3(1.5e-4f, 1.0e-4f, 0.0f); }));
    QVERIFY(field.isLoaded());
    const int limit = field.seeded.halfPointLimit(0.01f);
    QCOMPARE(limit, 65536);
    // A field crossed in a few steps keeps the floor of 4 x (width + height).
    QCOMPARE(field.seeded.halfPointLimit(1e6f), 4 * (24 + 20));

    field.seeded.traceRK2(0.5f, 0.5f, 0.01f);
    QCOMPARE(field.seeded.rk2LineStarts(), QVector<int>({0, 2 * limit}));
    const QVector<Vector3> &line = field.seeded.rk2Points();
    QVERIFY(same(line[limit - 1], line[limit]));
    QVERIFY(!same(line.first(), line.last()));
}

void TestStreamlines::slowRegionOfAWideFieldIsPassed()
{
    // A field 100 units wide whose flow along x slows to 3e-4, three times the
    // stopping speed, around x = 60: with step 0.01 a step there moves the
    // particle by 3e-6, less than the view point 0.6 can resolve (6e-6 in
    // world units). Finer columns around 60 give a whole block at that speed.
    std::vector<float> xs;
    for (int k = 0; k < 60; ++k)
        xs.push_back(float(k));
    xs.insert(xs.end(), {59.99f, 60.0f, 60.01f});
    for (int k = 61; k <= 100; ++k)
        xs.push_back(float(k));
    const auto slow = [](float x) { return std::fabs(x - 60.0f) < 0.02f; };
    DatasetFiles files = DatasetFiles::rectilinear(xs, {0, 1, 2, 3, 4});
    files.record = [xs, slow](int i, int) { return std::vector<float>{slow(xs[i]) ? 3e-4f : 1.0f, 0.0f, 0.0f}; };
    LoadedField field(files);
    QVERIFY(field.isLoaded());
    field.seeded.setMode(EulerRK2);
    field.seeded.seedStreamline(0.3f, 0.5f);

    for (const QVector<Vector3> *points : {&field.seeded.eulerPoints(), &field.seeded.rk2Points()}) {
        int inSlowRegion = 0;
        float farthest = 0.0f;
        for (const Vector3 &p : *points) {
            const float x = field.toWorld(p).x;
            inSlowRegion += slow(x) ? 1 : 0;
            farthest = std::max(farthest, x);
        }
        // Thousands of slow steps, then on to the far end of the field.
        QVERIFY2(inSlowRegion > 1000, qPrintable(QString::number(inSlowRegion)));
        QVERIFY2(farthest > 95.0f, qPrintable(QString::number(farthest)));
    }
}

void TestStreamlines::hostileVelocitiesEndTheTrace_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("onlyAwayFromSeed");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("not a number everywhere") << nan << false;
    QTest::newRow("infinite everywhere") << inf << false;
    QTest::newRow("huge everywhere") << 1e30f << false;
    QTest::newRow("not a number around the seed") << nan << true;
    QTest::newRow("infinite around the seed") << inf << true;
}

void TestStreamlines::hostileVelocitiesEndTheTrace()
{
    QFETCH(float, value);
    QFETCH(bool, onlyAwayFromSeed);
    LoadedField field(analyticField(11, 11, 0.0f, 1.0f, 0.0f, 1.0f, [=](float x, float y) {
        if (onlyAwayFromSeed && x == 0.5f && y == 0.5f)
            return Vector3(0.3f, 0.2f, 0.0f);
        return Vector3(value, value, 0.0f);
    }));
    QVERIFY(field.isLoaded());
    field.seeded.setMode(EulerRK2);
    field.seeded.seedStreamline(0.5f, 0.5f);
    field.seeded.seedStreamline(0.33f, 0.71f);
    QCOMPARE(field.seeded.eulerLineStarts().size(), 3);
    QCOMPARE(field.seeded.rk2LineStarts().size(), 3);
    QCOMPARE(field.seeded.eulerLineStarts().last(), field.seeded.eulerPoints().size());
    QCOMPARE(field.seeded.rk2LineStarts().last(), field.seeded.rk2Points().size());
    for (const Vector3 &p : field.seeded.eulerPoints() + field.seeded.rk2Points())
        QVERIFY(isFinite(p));
    if (std::isnan(value) && onlyAwayFromSeed) {
        // Missing data around the one node with a velocity: the line stays
        // where that node is the nearest, at most half a cell from it.
        for (const Vector3 &p : field.seeded.eulerPoints() + field.seeded.rk2Points()) {
            const Vector3 world = field.toWorld(p);
            QVERIFY(std::fabs(world.x - 0.5f) <= 0.0501f && std::fabs(world.y - 0.5f) <= 0.0501f);
        }
        QVERIFY(field.seeded.eulerPoints().size() <= 40);
    } else {
        QVERIFY(field.seeded.eulerPoints().size() <= 8);
    }
}

void TestStreamlines::sampleVelocityIsBilinearInTheCell_data()
{
    QTest::addColumn<bool>("flipped");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QRectF>("cell");       // x0, y0, x1 - x0, y1 - y0 of the cell sampled
    for (bool flipped : {false, true}) {
        const char *order = flipped ? "y fastest" : "x fastest";
        QTest::addRow("%s, inside a cell", order) << flipped << QPointF(2.5, 2.5) << QRectF(1, 2, 2, 1);
        // At a node the sample is the node's own velocity.
        QTest::addRow("%s, at a node", order) << flipped << QPointF(3, 3) << QRectF(1, 2, 2, 1);
        QTest::addRow("%s, lowest row", order) << flipped << QPointF(4, 0) << QRectF(3, 0, 3, 2);
        QTest::addRow("%s, first column", order) << flipped << QPointF(0, 7.5) << QRectF(0, 7, 1, 1);
        QTest::addRow("%s, last column", order) << flipped << QPointF(10, 8.25) << QRectF(6, 8, 4, 1);
        // Beyond an edge (an RK2 midpoint) the edge's velocity.
        QTest::addRow("%s, beyond the right edge", order) << flipped << QPointF(10.5, 2.5) << QRectF(6, 2, 4, 1);
        QTest::addRow("%s, below the bottom edge", order) << flipped << QPointF(0.5, -0.5) << QRectF(0, 0, 1, 2);
    }
}

// The clicked lines sample the velocity as the picture and the read-out do:
// bilinearly in the cell around the point, the node's own value on a node.
void TestStreamlines::sampleVelocityIsBilinearInTheCell()
{
    QFETCH(bool, flipped);
    QFETCH(QPointF, position);
    QFETCH(QRectF, cell);
    LoadedField field(unevenGrid(flipped));
    QVERIFY(field.isLoaded());
    QCOMPARE(field.data().getGrid()->isFlipped(), flipped);
    const Vector3 p(float(position.x()), float(position.y()), 0.0f);
    const Vector3 sample = field.seeded.sampleVelocity(p);

    const float x0 = float(cell.left()), x1 = float(cell.right());
    const float y0 = float(cell.top()), y1 = float(cell.bottom());
    const double tx = std::min(1.0, std::max(0.0, (position.x() - x0) / (x1 - x0)));
    const double ty = std::min(1.0, std::max(0.0, (position.y() - y0) / (y1 - y0)));
    const Vector3 expected = bilinear(tx, ty, curvedVelocity(x0, y0), curvedVelocity(x1, y0),
                                      curvedVelocity(x0, y1), curvedVelocity(x1, y1));
    QVERIFY2(std::fabs(sample.x - expected.x) < 1e-5f * (1 + std::fabs(expected.x)),
             qPrintable(QString("%1 vs %2").arg(sample.x).arg(expected.x)));
    QVERIFY2(std::fabs(sample.y - expected.y) < 1e-5f * (1 + std::fabs(expected.y)),
             qPrintable(QString("%1 vs %2").arg(sample.y).arg(expected.y)));
    QCOMPARE(sample.z, 0.0f);
    // Inside the grid it is the read-out's value, bit for bit.
    if (field.data().getGrid()->contains(p)) {
        QCOMPARE(sample.x, field.data().getChannel(0)->sample(p));
        QCOMPARE(sample.y, field.data().getChannel(1)->sample(p));
    }
}

void TestStreamlines::samplesAtTheEdgesNeverReachTheFarSide_data()
{
    QTest::addColumn<bool>("yFastest");
    QTest::addColumn<QPointF>("flow");
    for (bool yFastest : {false, true}) {
        const char *order = yFastest ? "y fastest" : "x fastest";
        QTest::addRow("%s, towards the right edge", order) << yFastest << QPointF(1, 0);
        QTest::addRow("%s, towards the left edge", order) << yFastest << QPointF(-1, 0);
        QTest::addRow("%s, towards the top edge", order) << yFastest << QPointF(0, 1);
        QTest::addRow("%s, towards the bottom edge", order) << yFastest << QPointF(0, -1);
    }
}

void TestStreamlines::samplesAtTheEdgesNeverReachTheFarSide()
{
    QFETCH(bool, yFastest);
    QFETCH(QPointF, flow);
    // A unit flow towards one edge of a 10 x 10 field; only the nodes of the
    // opposite edge add a component across it. Cells near the edge never
    // hold such a node, so the line towards the edge stays straight unless a
    // sample reaches across the field (a neighbour in the storage order).
    const Vector3 along(float(flow.x()), float(flow.y()), 0.0f);
    const Vector3 across(-5.0f * along.y, 5.0f * along.x, 0.0f);
    const auto onFarEdge = [along](float x, float y) {
        return along.x > 0 ? x == 0.0f : along.x < 0 ? x == 10.0f : along.y > 0 ? y == 0.0f : y == 10.0f;
    };
    LoadedField field(analyticField(11, 11, 0.0f, 10.0f, 0.0f, 10.0f, [=](float x, float y) {
        return onFarEdge(x, y) ? along + across : along;
    }, yFastest));
    QVERIFY(field.isLoaded());
    QCOMPARE(field.data().getGrid()->isFlipped(), yFastest);
    // Steps of 0.35 bring the midpoint sample of RK2 past the left and lower edges.
    field.seeded.setMode(EulerRK2);
    field.seeded.setEulerStepSize(0.35f);
    field.seeded.setRK2StepSize(0.35f);
    field.seeded.seedStreamline(0.5f, 0.5f);

    const SeededStreamlines &seeded = field.seeded;
    for (const QVector<Vector3> &line : {seededLine(seeded.eulerPoints(), seeded.eulerLineStarts(), 0),
                                         seededLine(seeded.rk2Points(), seeded.rk2LineStarts(), 0)}) {
        // The reversed downstream half runs from the point nearest the edge to P1.
        const int join = joinIndex(line);
        QVERIFY(join > 0);
        const Vector3 first = field.toWorld(line[join]);
        for (int k = 0; k < join; ++k) {
            const Vector3 p = field.toWorld(line[k]);
            QVERIFY2(along.x != 0 ? p.y == first.y : p.x == first.x,
                     qPrintable(QString("point %1 at (%2, %3)").arg(k).arg(p.x).arg(p.y)));
        }
        // It runs to the edge: its last point lies beyond it.
        const Vector3 end = field.toWorld(line[0]);
        const float toEdge = along.x > 0 ? 10.0f - end.x : along.x < 0 ? end.x : along.y > 0 ? 10.0f - end.y : end.y;
        QVERIFY2(toEdge < 0.0f, qPrintable(QString::number(toEdge)));
    }
}

void TestStreamlines::resetRestoresTheDefaults()
{
    LoadedField field(analyticField(11, 11, 0.0f, 1.0f, 0.0f, 1.0f,
                                    [](float, float) { return Vector3(1.0f, 0.0f, 0.0f); }));
    QVERIFY(field.isLoaded());
    SeededStreamlines &seeded = field.seeded;
    seeded.setMode(EulerRK2);
    seeded.setEulerStepSize(0.05f);
    seeded.setRK2StepSize(0.05f);
    seeded.seedStreamline(0.5f, 0.5f);
    QVERIFY(!seeded.eulerPoints().isEmpty());

    Dataset &data = field.data();
    seeded.reset(data.getChannel(0), data.getChannel(1));
    QCOMPARE(seeded.mode(), int(Euler));
    QCOMPARE(seeded.getEulerStepSize(), 0.01f);
    QCOMPARE(seeded.getRK2StepSize(), 0.01f);
    QVERIFY(seeded.eulerPoints().isEmpty());
    QCOMPARE(seeded.eulerLineStarts(), QVector<int>({0}));
    QCOMPARE(seeded.rk2LineStarts(), QVector<int>({0}));
}

// --- Evenly spaced streamlines -------------------------------------------------

void TestStreamlines::settingsFollowThePanelValues()
{
    EvenStreamlines even;
    QCOMPARE(even.getDSep(), 5);
    QCOMPARE(even.getDTest(), 2.5f);
    QCOMPARE(even.getStepSize(), 3.0f);
    even.setDTest(500);
    QCOMPARE(even.getDTest(), 2.5f);
    // DTest is an absolute distance once set: a later DSep leaves it alone.
    even.setDSep(10);
    QCOMPARE(even.getDTest(), 2.5f);
    even.setDTest(250);
    QCOMPARE(even.getDTest(), 2.5f);
    even.setDTest(333);
    QCOMPARE(even.getDTest(), float(0.333 * 10));
    even.setStepSize(30);
    QCOMPARE(even.getStepSize(), 3.0f);
    even.setStepSize(1);
    QCOMPARE(even.getStepSize(), float(0.1));
}

void TestStreamlines::prepareRefusesAStepNotAboveDTest()
{
    const TexelField field = TexelField::circles(40, 30, 20, 15);
    EvenStreamlines even;
    QVERIFY(even.prepare(40, 30));
    QCOMPARE(even.getCellColumns(), 8);
    QCOMPARE(even.getCellRows(), 6);
    QVERIFY(even.place(field.texels.data(), 40, 30, Euler, QPointF(27, 15)));
    QVERIFY(!even.lines().isEmpty());

    even.setStepSize(25);     // 2.5 texels, not below DTest 2.5
    QVERIFY(!even.prepare(40, 30));
    QVERIFY(even.lines().isEmpty());    // the previous lines are gone
    QVERIFY(!even.place(field.texels.data(), 40, 30, Euler, QPointF(27, 15)));
    QVERIFY(even.lines().isEmpty());

    even.setStepSize(26);
    QVERIFY(even.prepare(40, 30));
    QVERIFY(!even.place(nullptr, 40, 30, Euler, QPointF(27, 15)));
}

void TestStreamlines::texelDecodingAndBilinearDirection()
{
    TexelField field = TexelField::make(3, 2, [](double, double) { return QPointF(1, 0); },
                                        [](double, double) { return 1.0f; });
    // Raw records: direction x = (0.5 - G) * 2, y = (0.5 - R) * -2, speed B.
    field.set(0, 0, 0.5f, 0.0f, 2.0f);     // (1, 0)
    field.set(1, 0, 1.0f, 0.5f, 0.5f);     // (0, 1)
    field.set(0, 1, 0.0f, 0.5f, 0.0f);     // (0, -1)
    field.set(1, 1, 0.5f, 1.0f, 0.25f);    // (-1, 0)
    EvenStreamlines even;
    even.setField(field.texels.data(), 3, 2);
    QCOMPARE(even.texelDirectionX(0, 0), 1.0f);
    QCOMPARE(even.texelDirectionY(1, 0), 1.0f);
    QCOMPARE(even.texelDirectionY(0, 1), -1.0f);
    QCOMPARE(even.texelDirectionX(1, 1), -1.0f);
    QCOMPARE(even.texelMagnitude(0, 0), 2.0f);
    QCOMPARE(even.texelMagnitude(1, 1), 0.25f);
    for (QPoint outsideTexel : {QPoint(-1, 0), QPoint(3, 0), QPoint(0, 2), QPoint(0, -1)}) {
        QCOMPARE(even.texelDirectionX(outsideTexel.x(), outsideTexel.y()), 0.0f);
        QCOMPARE(even.texelDirectionY(outsideTexel.x(), outsideTexel.y()), 0.0f);
        QCOMPARE(even.texelMagnitude(outsideTexel.x(), outsideTexel.y()), 0.0f);
    }

    // (0.25, 0.5): weights 0.375, 0.125, 0.375, 0.125 on (0,0), (1,0), (0,1), (1,1).
    const QPointF d = even.sampleDirection(0.25f, 0.5f);
    QVERIFY(std::fabs(d.x() - (0.375 - 0.125)) < 1e-6);
    QVERIFY(std::fabs(d.y() - (0.125 - 0.375)) < 1e-6);
    // At a texel the sample is the texel; beyond the last column the missing texels count as 0.
    QCOMPARE(even.sampleDirection(1.0f, 0.0f), QPointF(0, 1));
    const QPointF edge = even.sampleDirection(2.5f, 0.0f);
    QVERIFY(std::fabs(edge.x() - 0.5) < 1e-6 && std::fabs(edge.y()) < 1e-6);
    QCOMPARE(even.sampleDirection(-5.0f, 0.0f), QPointF(0, 0));

    // Smoothing at the last column and row: (1, 1), (2, 1), (1, 0), (2, 0).
    const double half = std::sqrt(0.5);
    QVERIFY(distance(even.smoothedDirection(2.0f, 1.0f), QPointF(half, half)) < 1e-6);
    // At the origin the four directions cancel: no direction.
    QVERIFY(std::isnan(even.smoothedDirection(0.0f, 0.0f).x()));
    // Heun: (1, 0) here, (0, 1) one step (1 texel) along it.
    even.setStepSize(10);
    QVERIFY(distance(even.heunDirection(0.0f, 0.0f), QPointF(half, half)) < 1e-6);
    // Upstream the predictor steps against the flow: from (1, 0), whose direction
    // is (0, 1), downstream reaches (1, 1) with (-1, 0), upstream (1, -1) outside.
    QVERIFY(distance(even.heunDirection(1.0f, 0.0f), QPointF(-half, half)) < 1e-6);
    QVERIFY(distance(even.heunDirection(1.0f, 0.0f, -1.0f), QPointF(0, 1)) < 1e-6);
}

void TestStreamlines::rowScaleFollowsTheWorld_data()
{
    QTest::addColumn<QSizeF>("world");
    QTest::addColumn<QSize>("texels");
    QTest::addColumn<double>("scale");
    QTest::newRow("2 x 1, 64 x 64: rows half as far apart") << QSizeF(2, 1) << QSize(64, 64) << 0.5;
    QTest::newRow("1 x 1, 40 x 80") << QSizeF(1, 1) << QSize(40, 80) << 39.0 / 79.0;
    // 2 / 126 and 1 / 63 differ only by rounding: exactly 1, so the lines
    // are those of a grid spaced alike.
    QTest::newRow("2 x 1, 127 x 64: alike") << QSizeF(2, 1) << QSize(127, 64) << 1.0;
    QTest::newRow("0.3 x 0.1, 31 x 11: alike") << QSizeF(0.3, 0.1) << QSize(31, 11) << 1.0;
    QTest::newRow("single row") << QSizeF(2, 1) << QSize(64, 1) << 1.0;
    QTest::newRow("no width") << QSizeF(0, 1) << QSize(8, 8) << 1.0;
}

void TestStreamlines::rowScaleFollowsTheWorld()
{
    QFETCH(QSizeF, world);
    QFETCH(QSize, texels);
    QFETCH(double, scale);
    const double found = EvenStreamlines::rowScaleFor(world.width(), world.height(), texels.width(), texels.height());
    if (scale == 1.0)
        QCOMPARE(found, 1.0);
    else
        QVERIFY2(std::fabs(found - scale) < 1e-12, qPrintable(QString::number(found, 'g', 17)));
}

void TestStreamlines::placementKeepsItsDistances()
{
    const TexelField field = TexelField::circles(64, 48, 30.5, 22.5);
    EvenStreamlines even;
    QVERIFY(even.place(field.texels.data(), 64, 48, Euler, QPointF(40, 20)));
    const auto &lines = even.lines();
    const QVector<QPointF> &seeds = even.lineSeeds();
    QCOMPARE(seeds.size(), lines.size());
    QCOMPARE(seeds.first(), QPointF(40, 20));

    int nonEmpty = 0;
    int emptyEntries = 0;
    for (int k = 0; k < lines.size(); ++k) {
        if (lines[k].isEmpty()) {
            ++emptyEntries;
            continue;
        }
        ++nonEmpty;
        // A line contains its seed, which keeps DSep from every earlier point.
        QVERIFY(lines[k].contains(seeds[k]));
        for (int earlier = 0; earlier < k; ++earlier) {
            for (const QPointF &p : lines[earlier]) {
                if (!outside(p, field))
                    QVERIFY2(distance(p, seeds[k]) >= even.getDSep(), qPrintable(QString("line %1").arg(k)));
            }
        }
        // Accepted points of different lines keep DTest from each other.
        for (int other = k + 1; other < lines.size(); ++other) {
            for (const QPointF &p : lines[k]) {
                for (const QPointF &q : lines[other]) {
                    if (!outside(p, field) && !outside(q, field))
                        QVERIFY(distance(p, q) >= even.getDTest());
                }
            }
        }
    }
    QVERIFY(nonEmpty > 5);
    QVERIFY(emptyEntries > 0);
    // The first entry, then one per candidate: two per accepted point, two more
    // per seed, and the centres of the separation cells still empty when the
    // queue ran dry.
    int cellCentres = 0;
    const double cellWidth = 64.0 / even.getCellColumns();
    const double cellHeight = 48.0 / even.getCellRows();
    for (int k = 1; k < seeds.size(); ++k) {
        const double cx = seeds[k].x() / cellWidth - 0.5;
        const double cy = seeds[k].y() / cellHeight - 0.5;
        cellCentres += std::fabs(cx - std::round(cx)) < 1e-9 && std::fabs(cy - std::round(cy)) < 1e-9 ? 1 : 0;
    }
    QVERIFY(cellCentres > 0);
    QCOMPARE(lines.size(), 1 + 2 * insidePointCount(even, field) + 2 * nonEmpty + cellCentres);

    even.clear();
    QVERIFY(even.lines().isEmpty());
}

void TestStreamlines::placementIsDeterministic()
{
    const TexelField field = TexelField::circles(50, 40, 24.0, 21.0);
    EvenStreamlines fresh;
    QVERIFY(fresh.place(field.texels.data(), 50, 40, RK2, QPointF(30, 12)));
    QCOMPARE(fresh.lineSeeds().first(), QPointF(30, 12));
    QVERIFY(fresh.lines().first().size() > 1);

    // A placement from another seed leaves nothing behind: neither its lines
    // nor the accepted points that would reject the next placement's seeds.
    EvenStreamlines reused;
    QVERIFY(reused.place(field.texels.data(), 50, 40, RK2, QPointF(10, 30)));
    QCOMPARE(reused.lineSeeds().first(), QPointF(10, 30));
    QVERIFY(reused.place(field.texels.data(), 50, 40, RK2, QPointF(30, 12)));
    QCOMPARE(reused.lineSeeds(), fresh.lineSeeds());
    QCOMPARE(reused.lines(), fresh.lines());
}

void TestStreamlines::linesFollowTheDirectionRuleOfTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("smoothed");
    QTest::newRow("Euler: 3 x 3 smoothed field") << int(Euler) << true;
    QTest::newRow("RK2: Heun directions") << int(RK2) << false;
    QTest::newRow("Euler and RK2: Heun directions") << int(EulerRK2) << false;
}

void TestStreamlines::linesFollowTheDirectionRuleOfTheMode()
{
    QFETCH(int, mode);
    QFETCH(bool, smoothed);
    // A saddle: strongly curved lines, so that the two rules differ.
    const TexelField field = TexelField::make(
        48, 40, [](double x, double y) { return QPointF(x - 23.3, -(y - 19.7)); },
        [](double x, double y) { return float(std::hypot(x - 23.3, y - 19.7)); });
    EvenStreamlines even;
    QVERIFY(even.place(field.texels.data(), 48, 40, mode, QPointF(30, 5)));
    int steps = 0;
    int otherRuleMisses = 0;
    for (const auto &line : even.lines()) {
        for (int k = 0; k + 1 < line.size(); ++k) {
            // Points run upstream to downstream. Downstream of the seed q = p + step
            // * d(p); upstream the earlier point was found from the later one,
            // p = q - step * d(q), the Heun predictor stepping upstream too.
            const QPointF p = line[k];
            const QPointF q = line[k + 1];
            auto direction = [&even](bool smoothedRule, const QPointF &at, float along) {
                const float x = float(at.x());
                const float y = float(at.y());
                return smoothedRule ? even.smoothedDirection(x, y) : even.heunDirection(x, y, along);
            };
            const QPointF step = (q - p) / double(even.getStepSize());
            const bool followsRule = distance(step, direction(smoothed, p, 1.0f)) < 1e-9
                                  || distance(step, direction(smoothed, q, -1.0f)) < 1e-9;
            QVERIFY2(followsRule, qPrintable(QString("(%1, %2)").arg(p.x()).arg(p.y())));
            if (distance(step, direction(!smoothed, p, 1.0f)) > 1e-6
                && distance(step, direction(!smoothed, q, -1.0f)) > 1e-6)
                ++otherRuleMisses;
            ++steps;
        }
    }
    QVERIFY(steps > 100);
    QVERIFY(otherRuleMisses > steps / 2);
}

void TestStreamlines::halvesEndWithOnePointOutside()
{
    const TexelField field = TexelField::make(20, 10, [](double, double) { return QPointF(1, 0); },
                                              [](double, double) { return 1.0f; });
    EvenStreamlines even;
    QVERIFY(even.place(field.texels.data(), 20, 10, Euler, QPointF(10.5, 5.5)));
    const QVector<QPointF> line = even.lines().first();
    const QVector<QPointF> expected = {{-1.5, 5.5}, {1.5, 5.5}, {4.5, 5.5}, {7.5, 5.5}, {10.5, 5.5},
                                       {13.5, 5.5}, {16.5, 5.5}, {19.5, 5.5}, {22.5, 5.5}};
    QCOMPARE(line.size(), expected.size());
    for (int k = 0; k < line.size(); ++k)
        QVERIFY2(distance(line[k], expected[k]) < 1e-9, qPrintable(QString::number(k)));
    // The first candidate of the seed lies exactly DSep across the line, which
    // does not block it; the second lies outside.
    QCOMPARE(even.lines()[1].size(), expected.size());
    QCOMPARE(even.lines()[1][4], QPointF(10.5, 0.5));
    QVERIFY(even.lines()[2].isEmpty());
}

void TestStreamlines::zeroDirectionSumEndsTheLine_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("smoothed") << int(Euler);
    QTest::newRow("Heun") << int(RK2);
}

void TestStreamlines::zeroDirectionSumEndsTheLine()
{
    QFETCH(int, mode);
    // Two texels pointing at each other: at (0.5, 0) the directions cancel.
    const TexelField field = TexelField::make(
        2, 1, [](double x, double) { return QPointF(x < 1 ? 1 : -1, 0); }, [](double, double) { return 1.0f; });
    EvenStreamlines even;
    QVERIFY(even.place(field.texels.data(), 2, 1, mode, QPointF(0.5, 0)));
    // One point, and the four candidates of a seed lead to no line.
    const QList<QVector<QPointF>> expected = {{QPointF(0.5, 0)}, {}, {}, {}, {}};
    QCOMPARE(even.lines(), expected);
}

void TestStreamlines::closedOrbitsWithZeroDTestEnd_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stepSlider");
    // A short Heun step keeps an orbit closed for thousands of turns.
    QTest::newRow("Heun, step 0.5") << int(RK2) << 5;
    QTest::newRow("Heun, step 3") << int(RK2) << 30;
    QTest::newRow("Heun, step 0.1") << int(EulerRK2) << 1;
}

void TestStreamlines::closedOrbitsWithZeroDTestEnd()
{
    QFETCH(int, mode);
    QFETCH(int, stepSlider);
    const TexelField field = TexelField::circles(32, 32, 15.7, 16.2);
    EvenStreamlines even;
    even.setDTest(0);
    even.setStepSize(stepSlider);
    QCOMPARE(even.getDTest(), 0.0f);
    QVERIFY(even.place(field.texels.data(), 32, 32, mode, QPointF(21.7, 16.2)));

    // Nothing else keeps a line from circling on top of itself: it ends where
    // it comes within half a step of its own earlier points, after about one
    // turn (radius 6 for the first line) rather than at the length limit.
    const double step = even.getStepSize();
    const QVector<QPointF> first = even.lines().first();
    const double turn = 2 * M_PI * 6.0 / step;
    QVERIFY2(first.size() > 0.8 * turn && first.size() < 2.5 * turn + 2, qPrintable(QString::number(first.size())));
    QVERIFY(first.size() < even.halfPointLimit());
    for (const auto &line : even.lines()) {
        for (int a = 0; a < line.size(); ++a) {
            for (int b = a + 1; b < line.size(); ++b) {
                if (!outside(line[a], field) && !outside(line[b], field))
                    QVERIFY(distance(line[a], line[b]) >= 0.5 * step);
            }
        }
    }
}

void TestStreamlines::largeDSepIsLimitedToOneCell()
{
    const TexelField field = TexelField::circles(32, 20, 16, 10);
    EvenStreamlines even;
    even.setDSep(100);
    QVERIFY(even.prepare(32, 20));
    QCOMPARE(even.getCellColumns(), 1);
    QCOMPARE(even.getCellRows(), 1);
    QVERIFY(even.place(field.texels.data(), 32, 20, Euler, QPointF(22, 10)));
    // Every later seed lies within DSep of the first line: one line only.
    QVERIFY(!even.lines().first().isEmpty());
    for (int k = 1; k < even.lines().size(); ++k)
        QVERIFY(even.lines()[k].isEmpty());

    even.setDSep(0);
    QVERIFY(even.prepare(32, 20));
    QCOMPARE(even.getCellColumns(), 32);
}

void TestStreamlines::rejectedFirstSeedGivesOneEmptyEntry_data()
{
    QTest::addColumn<QPointF>("seed");
    QTest::newRow("x = W (a draw of 32767)") << QPointF(32, 5);
    QTest::newRow("y = H") << QPointF(5, 20);
    QTest::newRow("negative") << QPointF(-0.1, 5);
    QTest::newRow("too slow") << QPointF(16.2, 10.3);   // the centre texel has speed 0
}

// A refused first seed leaves its empty entry first; the lines come from the
// separation cells, whatever the first seed was.
void TestStreamlines::rejectedFirstSeedGivesOneEmptyEntry()
{
    QFETCH(QPointF, seed);
    const TexelField field = TexelField::circles(32, 20, 16, 10);
    EvenStreamlines even;
    QVERIFY(even.place(field.texels.data(), 32, 20, Euler, seed));
    QVERIFY(even.lines().first().isEmpty());
    QCOMPARE(even.lineSeeds().first(), seed);
    EvenStreamlines fromCells;
    QVERIFY(fromCells.place(field.texels.data(), 32, 20, Euler, QPointF(-1, -1)));
    QCOMPARE(even.lines(), fromCells.lines());
    QVERIFY(even.lines().size() > 1 && !even.lines()[1].isEmpty());
}

void TestStreamlines::unusableTexelsEndTheLines()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TexelField field = TexelField::circles(32, 32, 16, 16);
    for (int r = 0; r < 32; r += 3) {
        for (int c = 0; c < 32; c += 4)
            field.set(c, r, (c + r) % 2 ? nan : inf, 0.5f, r % 2 ? nan : 1.0f);
    }
    for (int mode : {int(Euler), int(RK2)}) {
        EvenStreamlines even;
        QVERIFY(even.place(field.texels.data(), 32, 32, mode, QPointF(25.5, 16.5)));
        for (const auto &line : even.lines()) {
            for (const QPointF &p : line)
                QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        }
    }
}

// --- Clicked and placed lines ------------------------------------------------

namespace {

// Distance from p to the polyline, in the units of both.
double distanceToPolyline(const QPointF &p, const QVector<QPointF> &line)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (int k = 0; k + 1 < line.size(); ++k) {
        const QPointF a = line[k];
        const QPointF ab = line[k + 1] - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        const double t = length2 > 0 ? std::min(1.0, std::max(0.0, QPointF::dotProduct(p - a, ab) / length2)) : 0.0;
        nearest = std::min(nearest, distance(p, a + t * ab));
    }
    return nearest;
}

} // namespace

void TestStreamlines::clickedLineFollowsThePlacedLine_data()
{
    QTest::addColumn<DatasetFiles>("files");
    QTest::addColumn<float>("step");    // world units per unit of velocity, of the clicked line
    const float pi = float(M_PI);
    QTest::newRow("double gyre, 61 x 31 on 2 x 1")
        << analyticField(61, 31, 0.0f, 2.0f, 0.0f, 1.0f, [pi](float x, float y) {
               return Vector3(-pi * std::sin(pi * x) * std::cos(pi * y), pi * std::cos(pi * x) * std::sin(pi * y), 0.0f);
           })
        << 0.001f;
    // Rows twice as far apart as columns: the placement's row scale is 2.
    QTest::newRow("rotation off the nodes, 41 x 21, y fastest")
        << analyticField(41, 21, -1.0f, 1.0f, -1.0f, 1.0f, [](float x, float y) {
               return Vector3(0.41f - y, x - 0.37f, 0.0f);
           }, true)
        << 0.002f;
}

// The evenly spaced lines and a line clicked at a point of one of them
// follow one field: the clicked line runs through its point, and every point
// of the placed line lies on it to within the placement's own error (well
// under a tenth of a cell). A clicked line that started elsewhere or sampled
// the field by another rule lies up to a cell away.
void TestStreamlines::clickedLineFollowsThePlacedLine()
{
    QFETCH(DatasetFiles, files);
    QFETCH(float, step);
    LoadedField field(files);
    QVERIFY(field.isLoaded());
    Dataset &data = field.data();
    const GridGeometry &grid = *data.getGrid();
    const FieldTexels raster(grid);
    const int width = raster.width();
    const int height = raster.height();
    std::vector<float> texels(size_t(width) * size_t(height) * 3);
    raster.computeVectorTexels(*data.getChannel(0), *data.getChannel(1), texels.data());
    EvenStreamlines even;
    // Short steps keep the placement's own integration error small.
    even.setSpacing(5, 0.25f, 0.5f);
    even.setRowScale(EvenStreamlines::rowScaleFor(grid.getExtent().x, grid.getExtent().y, width, height));
    QVERIFY(even.place(texels.data(), width, height, RK2, QPointF(width / 3.0, height / 2.0)));

    // Texel (c, r) lies at view point (c / (W - 1), r / (H - 1)); one cell
    // along x is one texel.
    const auto toView = [width, height](const QPointF &texel) {
        return QPointF(texel.x() / (width - 1), texel.y() / (height - 1));
    };
    const double cellWidth = 1.0 / (width - 1);
    const double cellHeight = 1.0 / (height - 1);
    // Two cells away from the edges, where the placement reads no texels beyond them.
    const auto inside = [cellWidth, cellHeight](const QPointF &p) {
        return p.x() > 2 * cellWidth && p.x() < 1 - 2 * cellWidth && p.y() > 2 * cellHeight && p.y() < 1 - 2 * cellHeight;
    };
    int compared = 0;
    double largest = 0.0;
    for (int line = 0; line < even.lines().size() && compared < 12; ++line) {
        const QVector<QPointF> &placed = even.lines()[line];
        if (placed.size() < 40)
            continue;
        // A point half way along, between the nodes.
        const QPointF seed = toView(placed[placed.size() / 2]);
        if (!inside(seed))
            continue;
        field.seeded.clear();
        field.seeded.traceRK2(float(seed.x()), float(seed.y()), step);
        QVector<QPointF> clicked;
        for (const Vector3 &p : field.seeded.rk2Points())
            clicked.append(QPointF(p.x, p.y));
        QVERIFY(clicked.size() > 2);
        // The placed points within ten texels of path on either side of the
        // seed (beyond, lines that pass near a saddle drift apart whatever
        // the sampling).
        const int middle = placed.size() / 2;
        for (int along : {1, -1}) {
            double path = 0.0;
            for (int k = middle; k >= 0 && k < placed.size() && path <= 10.0; k += along) {
                if (k != middle)
                    path += distance(placed[k], placed[k - along]);
                const QPointF p = toView(placed[k]);
                if (inside(p))
                    largest = std::max(largest, distanceToPolyline(p, clicked) / std::min(cellWidth, cellHeight));
            }
        }
        ++compared;
    }
    QVERIFY2(compared >= 5, qPrintable(QString::number(compared)));
    QVERIFY2(largest < 0.1, qPrintable(QString("a placed point lies %1 cells from the clicked line").arg(largest)));
}

int runStreamlineTests(int argc, char **argv)
{
    TestStreamlines tests;
    return execSelectedTests(&tests, argc, argv);
}

#include "test_streamlines.moc"
