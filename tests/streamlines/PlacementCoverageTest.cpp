// The evenly spaced placement as a user sees it: lines everywhere the field
// flows, whatever the first seed, and lines that follow the flow.

#include <QtTest>
#include <cmath>
#include <limits>

#include "SelectedTests.h"
#include "StreamlineFixtures.h"
#include "streamlines/EvenStreamlines.h"
#include "streamlines/StreamlineMode.h"

namespace {

const float minimumSpeed = 0.0005f;

// Two vortices side by side, (W / 4, H / 2) and (3 W / 4, H / 2), with a band
// of columns between them where the field stands still or holds no value:
// no candidate of a line on one side reaches the other.
TexelField twoRegions(int width, int height, int bandFrom, int bandTo, float bandValue)
{
    const double leftX = width / 4.0;
    const double rightX = 3.0 * width / 4.0;
    const double centreY = height / 2.0;
    auto around = [=](double x) { return x < width / 2.0 ? leftX : rightX; };
    TexelField field = TexelField::make(
        width, height, [=](double x, double y) { return QPointF(-(y - centreY), x - around(x)); },
        [=](double x, double y) { return float(std::hypot(x - around(x), y - centreY)); });
    for (int r = 0; r < height; ++r) {
        for (int c = bandFrom; c < bandTo; ++c)
            field.set(c, r, bandValue, bandValue, bandValue);
    }
    return field;
}

// Largest distance from a texel where the field flows to the nearest point of
// a line; infinity without lines.
double largestGap(const EvenStreamlines &even, const TexelField &field)
{
    double largest = 0.0;
    for (int r = 0; r < field.height; ++r) {
        for (int c = 0; c < field.width; ++c) {
            if (!(even.texelMagnitude(c, r) > minimumSpeed))
                continue;
            double nearest = std::numeric_limits<double>::infinity();
            for (const QVector<QPointF> &line : even.lines()) {
                for (const QPointF &p : line)
                    nearest = std::min(nearest, std::hypot(p.x() - c, p.y() - r));
            }
            largest = std::max(largest, nearest);
        }
    }
    return largest;
}

} // namespace

Q_DECLARE_METATYPE(TexelField)

class PlacementCoverageTest : public QObject
{
    Q_OBJECT

private slots:
    void placementCoversTheField_data();
    void placementCoversTheField();
    void rungeKuttaLinesFollowALinearField();
};

void PlacementCoverageTest::placementCoversTheField_data()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::addColumn<TexelField>("field");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("firstSeed");
    QTest::addColumn<QPoint>("band");      // columns [x, y) between two regions; x = 0 without one

    // The centre texel of the circles has speed 0: the first seed places nothing.
    const TexelField vortex = TexelField::circles(96, 72, 48, 36);
    QTest::newRow("first seed at a vortex centre, Euler") << vortex << int(Euler) << QPointF(48, 36) << QPoint();
    QTest::newRow("first seed at a vortex centre, RK2") << vortex << int(RK2) << QPointF(48.2, 36.4) << QPoint();
    QTest::newRow("two vortices apart a still band") << twoRegions(120, 60, 52, 68, 0.0f) << int(RK2)
                                                     << QPointF(20, 30) << QPoint(52, 68);
    QTest::newRow("two vortices apart missing values") << twoRegions(120, 60, 52, 68, nan) << int(Euler)
                                                       << QPointF(100, 40) << QPoint(52, 68);
}

void PlacementCoverageTest::placementCoversTheField()
{
    QFETCH(TexelField, field);
    QFETCH(int, mode);
    QFETCH(QPointF, firstSeed);
    QFETCH(QPoint, band);

    EvenStreamlines even;
    QVERIFY(even.place(field.texels.data(), field.width, field.height, mode, firstSeed));
    // Every cell of the separation grid either holds a line point or has its
    // centre within DSep of one (or where nothing flows): no texel that flows
    // lies farther than about 2 x DSep from a line.
    const double gap = largestGap(even, field);
    QVERIFY2(gap <= 2.0 * even.getDSep(), qPrintable(QString("a texel %1 texels from every line").arg(gap)));
    // Lines stop where the field stops: none crosses the band between the
    // regions, and no point lies where the nearest texel holds no data.
    for (const QVector<QPointF> &line : even.lines()) {
        bool left = false;
        bool right = false;
        for (const QPointF &p : line) {
            const bool inside = p.x() >= 0 && p.y() >= 0 && p.x() < field.width && p.y() < field.height;
            QVERIFY(!inside || !even.missingAt(p));
            left = left || (band.x() > 0 && p.x() < band.x());
            right = right || (band.x() > 0 && p.x() >= band.y());
        }
        QVERIFY(!(left && right));
    }
}

// On a saddle, a linear field, the Runge-Kutta rule follows the flow closely
// downstream and upstream of every seed alike: each segment's direction
// against the exact direction at its midpoint. Euler's error (about step x
// curvature / 2) is the price of its rule and much larger.
void PlacementCoverageTest::rungeKuttaLinesFollowALinearField()
{
    const double cx = 63.7;
    const double cy = 64.2;
    const TexelField saddle = TexelField::make(
        128, 128, [=](double x, double y) { return QPointF(x - cx, -(y - cy)); },
        [=](double x, double y) { return float(std::hypot(x - cx, y - cy)); });
    auto meanAngle = [&](int mode) {
        EvenStreamlines even;
        even.setDSep(5);
        even.setDTest(500);
        even.setStepSize(30);
        if (!even.place(saddle.texels.data(), saddle.width, saddle.height, mode, QPointF(20, 30)))
            return -1.0;
        double sum = 0.0;
        int segments = 0;
        for (const QVector<QPointF> &line : even.lines()) {
            for (int k = 0; k + 1 < line.size(); ++k) {
                const QPointF middle = (line[k] + line[k + 1]) / 2.0;
                if (middle.x() < 0 || middle.y() < 0 || middle.x() > 127 || middle.y() > 127)
                    continue;
                const QPointF along = line[k + 1] - line[k];
                const QPointF flow(middle.x() - cx, -(middle.y() - cy));
                const double cross = along.x() * flow.y() - along.y() * flow.x();
                const double dot = along.x() * flow.x() + along.y() * flow.y();
                sum += std::atan2(std::fabs(cross), dot) * 180.0 / M_PI;
                ++segments;
            }
        }
        return segments > 1000 ? sum / segments : -1.0;
    };
    const double rungeKutta = meanAngle(RK2);
    const double euler = meanAngle(Euler);
    QVERIFY2(rungeKutta >= 0.0 && rungeKutta <= 0.1, qPrintable(QString("RK2: %1 degrees").arg(rungeKutta)));
    QVERIFY2(euler > 5.0 * rungeKutta, qPrintable(QString("Euler: %1 degrees").arg(euler)));
}

int runPlacementCoverageTests(int argc, char **argv)
{
    PlacementCoverageTest tests;
    return execSelectedTests(&tests, argc, argv);
}

#include "PlacementCoverageTest.moc"
