// Missing values (NaN) in the picture: texels follow the missing nodes, the
// frame shows the no-data colour there whatever the transfer function and no
// arrows, the read-out says "no data"; and on longitude-latitude datasets the
// vector texels point along the flow on the sphere.
#include "SelectedTests.h"
#include "RenderFixtures.h"

#include <QTest>
#include <cmath>
#include <functional>
#include <limits>

#include "ConsoleCapture.h"
#include "SameBits.h"
#include "view/FieldProbe.h"
#include "view/FieldTexels.h"

namespace {

const float noValue = std::numeric_limits<float>::quiet_NaN();

// 9 x 9 nodes in steps of 1: velocity (1 + x, y - 4), Data 1 = x + 2 y;
// node (4, 4) and the whole column 8 miss every value.
bool missingNode(int i, int j)
{
    return (i == 4 && j == 4) || i == 8;
}

DatasetFiles holeFiles()
{
    DatasetFiles files = DatasetFiles::uniform(9, 9, 1.0f);
    files.scalarChannels = 1;
    files.record = [](int i, int j) {
        if (missingNode(i, j))
            return std::vector<float>(4, noValue);
        return std::vector<float>{1.0f + float(i), float(j) - 4.0f, 0.0f, float(i) + 2.0f * float(j)};
    };
    return files;
}

// An ocean on [0, 2] x [0, 1], 96 x 48 nodes: a flow along x, an island
// (ellipse) and a coast along the bottom (y < 0.08) without values.
bool onLand(float x, float y)
{
    const float dx = (x - 1.3f) / 0.25f;
    const float dy = (y - 0.55f) / 0.18f;
    return dx * dx + dy * dy < 1.0f || y < 0.08f;
}

// water(x, y): Data 1 over the water; x + y unless given.
DatasetFiles islandFiles(const std::function<float(float x, float y)> &water = [](float x, float y) { return x + y; })
{
    DatasetFiles files = DatasetFiles::rectilinear({}, {});
    files.dimX = 96;
    files.dimY = 48;
    for (int i = 0; i < files.dimX; ++i)
        files.xs.push_back(2.0f * float(i) / float(files.dimX - 1));
    for (int j = 0; j < files.dimY; ++j)
        files.ys.push_back(float(j) / float(files.dimY - 1));
    files.scalarChannels = 1;
    const std::vector<float> xs = files.xs;
    const std::vector<float> ys = files.ys;
    files.record = [xs, ys, water](int i, int j) {
        if (onLand(xs[i], ys[j]))
            return std::vector<float>(4, noValue);
        return std::vector<float>{1.0f, 0.2f * std::sin(6.0f * xs[i]), 0.0f, water(xs[i], ys[j])};
    };
    return files;
}

// The island field with Data 1 shown through the ramp and no glyphs.
bool renderIsland(ShownView &shown, const DatasetFiles &files, Frame &frame)
{
    if (!shown.load(files))
        return false;
    shown.uploadRampTable();
    shown.view().setCurrentChannelTexture(1);
    shown.view().setGlyphActive(0);
    frame = shown.render();
    return true;
}

bool isNoDataColour(const QColor &c)
{
    return c.red() >= 250 && c.green() <= 5 && c.blue() >= 250;
}

} // namespace

class MissingValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void texelsFollowTheMissingNodes();
    void frameShowsNoDataWithoutArrows();
    void channelWithoutRangeKeepsItsNoData_data();
    void channelWithoutRangeKeepsItsNoData();
    void readoutSaysNoData_data();
    void readoutSaysNoData();
    void geographicVectorTexels();
};

// A texel has no data exactly where its nearest node has none; elsewhere
// the present corners share the weight, so no texel beside a missing node
// loses its value and none leaves the range of the values around it.
void MissingValuesTest::texelsFollowTheMissingNodes()
{
    const std::unique_ptr<Dataset> dataset = loadDataset(holeFiles());
    QVERIFY(dataset);
    const GridGeometry &grid = *dataset->getGrid();
    const FieldTexels field(grid);
    const size_t count = size_t(field.width()) * size_t(field.height());
    std::vector<float> data(count), dataReference(count), vectors(count * 3), vectorsReference(count * 3);
    field.computeDataTexels(*dataset->getChannel(3), data.data());
    field.sampleDataTexels(*dataset->getChannel(3), dataReference.data());
    field.computeVectorTexels(*dataset->getChannel(0), *dataset->getChannel(1), vectors.data());
    field.sampleVectorTexels(*dataset->getChannel(0), *dataset->getChannel(1), vectorsReference.data());
    QVERIFY(sameBits(data, dataReference));
    QVERIFY(sameBits(vectors, vectorsReference));

    int missing = 0;
    for (int r = 0; r < field.height(); ++r) {
        for (int c = 0; c < field.width(); ++c) {
            const Vector3 p = grid.denormalisePosition(Vector3(field.columnPosition(c), field.rowPosition(r), 0.0f));
            const float fx = p.x - std::floor(p.x);
            const float fy = p.y - std::floor(p.y);
            if (fx == 0.5f || fy == 0.5f)
                continue;   // half way: either node may count as the nearest
            const int i = int(std::lround(p.x));
            const int j = int(std::lround(p.y));
            const size_t k = size_t(r) * size_t(field.width()) + size_t(c);
            QCOMPARE(std::isnan(data[k]), missingNode(i, j));
            QCOMPARE(std::isnan(vectors[3 * k]) && std::isnan(vectors[3 * k + 1]) && std::isnan(vectors[3 * k + 2]),
                     missingNode(i, j));
            if (missingNode(i, j)) {
                ++missing;
                continue;
            }
            // Data 1 = x + 2 y lies within the present values of the nodes around the texel.
            const float value = dataset->getChannel(3)->getMin()
                              + data[k] * (dataset->getChannel(3)->getMax() - dataset->getChannel(3)->getMin());
            float low = 1e9f;
            float high = -1e9f;
            for (int a = std::max(i - 1, 0); a <= std::min(i + 1, 8); ++a) {
                for (int b = std::max(j - 1, 0); b <= std::min(j + 1, 8); ++b) {
                    if (!missingNode(a, b)) {
                        low = std::min(low, float(a) + 2.0f * float(b));
                        high = std::max(high, float(a) + 2.0f * float(b));
                    }
                }
            }
            QVERIFY2(value >= low - 1e-4f && value <= high + 1e-4f,
                     qPrintable(QString("texel (%1, %2): %3").arg(c).arg(r).arg(value)));
        }
    }
    QVERIFY(missing > 0);
}

// The island and the coast show the no-data colour, not the ramp's lowest
// colour, and carry no arrows; the ocean shows ramp colours and arrows. The
// no-data area covers the missing nodes' share of the field: it neither
// spreads over the cells around them nor shrinks.
void MissingValuesTest::frameShowsNoDataWithoutArrows()
{
    ShownView shown;
    Frame field;
    QVERIFY(renderIsland(shown, islandFiles(), field));
    FlowWidget &view = shown.view();

    // World (x, y) is view (x / 2, 1 - y).
    auto shownAtWorld = [](const Frame &frame, float x, float y) { return frame.shownAt(x / 2.0, 1.0 - y); };
    const DataChannel &channel = *shown.lastDataset()->getChannel(3);
    QVERIFY(isNoDataColour(shownAtWorld(field, 1.3f, 0.55f)));     // the island's middle
    QVERIFY(isNoDataColour(shownAtWorld(field, 0.8f, 0.03f)));     // the coast
    QVERIFY(!isNoDataColour(shownAtWorld(field, 0.8f, 0.5f)));     // open water
    QVERIFY(!isNoDataColour(shownAtWorld(field, 1.3f, 0.25f)));    // south of the island
    QVERIFY(coloursClose(shownAtWorld(field, 0.8f, 0.5f), rampColour(channel.normalise(1.3f)), 12));

    // The share of no-data pixels is the share of land in what is shown.
    int noData = 0;
    int land = 0;
    const int samples = 200;
    for (int a = 0; a < samples; ++a) {
        for (int b = 0; b < samples; ++b) {
            const float x = 2.0f * (float(a) + 0.5f) / samples;
            const float y = (float(b) + 0.5f) / samples;
            if (!field.showsInside(x / 2.0, 1.0 - y, 1.0))
                continue;
            noData += isNoDataColour(shownAtWorld(field, x, y)) ? 1 : 0;
            land += onLand(x, y) ? 1 : 0;
        }
    }
    QVERIFY2(std::abs(noData - land) < land / 10, qPrintable(QString("%1 no-data pixels, %2 land").arg(noData).arg(land)));

    // White arrows over a black field: none on land.
    view.setDataChannelActive(0);
    view.setGlyphActive(2);
    view.setGlyphSpacing(20);   // 0.02 of the width
    view.setGlyphSize(10);
    const Frame arrows = shown.render();
    auto litNear = [&](float x, float y, int radius) {
        const QPointF centre = arrows.toWindow(x / 2.0, 1.0 - y);
        int lit = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                lit += arrows.lit(int(centre.x()) + dx, int(centre.y()) + dy) ? 1 : 0;
        return lit;
    };
    QCOMPARE(litNear(1.3f, 0.55f, 12), 0);
    QCOMPARE(litNear(0.8f, 0.02f, 3), 0);
    QVERIFY(litNear(0.8f, 0.5f, 12) > 20);
}

void MissingValuesTest::channelWithoutRangeKeepsItsNoData_data()
{
    QTest::addColumn<bool>("anyValue");
    QTest::newRow("one value over the water") << true;
    QTest::newRow("no value anywhere") << false;
}

// A channel whose values are all alike (a mask, a field at rest) or all
// missing has no range to spread over the transfer function: its values show
// the ramp's lowest colour, and its missing nodes still show no data.
void MissingValuesTest::channelWithoutRangeKeepsItsNoData()
{
    QFETCH(bool, anyValue);
    ShownView shown;
    Frame field;
    QVERIFY(renderIsland(shown, islandFiles([anyValue](float, float) { return anyValue ? 7.5f : noValue; }), field));
    auto shownAtWorld = [&field](float x, float y) { return field.shownAt(x / 2.0, 1.0 - y); };
    QVERIFY(isNoDataColour(shownAtWorld(1.3f, 0.55f)));     // the island
    QVERIFY(isNoDataColour(shownAtWorld(0.8f, 0.03f)));     // the coast
    const QColor water = shownAtWorld(0.8f, 0.5f);
    if (anyValue)
        QVERIFY2(coloursClose(water, rampColour(0.0f), 12), qPrintable(water.name()));
    else
        QVERIFY2(isNoDataColour(water), qPrintable(water.name()));
}

void MissingValuesTest::readoutSaysNoData_data()
{
    QTest::addColumn<float>("velocityX");
    QTest::addColumn<float>("channelValue");
    QTest::addColumn<bool>("channelShown");
    QTest::addColumn<QString>("text");
    QTest::newRow("velocity and channel") << noValue << noValue << true << "x = 1  y = 2   no data";
    QTest::newRow("velocity, no channel") << noValue << 0.0f << false << "x = 1  y = 2   no data";
    QTest::newRow("velocity only") << noValue << 3.0f << true << "x = 1  y = 2   velocity no data   Data 1 = 3";
    QTest::newRow("channel only") << 3.0f << noValue << true
        << "x = 1  y = 2   velocity (3, 4)  |v| = 5   Data 1 = no data";
}

void MissingValuesTest::readoutSaysNoData()
{
    QFETCH(float, velocityX);
    QFETCH(float, channelValue);
    QFETCH(bool, channelShown);
    QFETCH(QString, text);
    FieldReading reading;
    reading.inside = true;
    reading.x = 1.0f;
    reading.y = 2.0f;
    reading.velocityX = velocityX;
    reading.velocityY = 4.0f;
    reading.speed = float(std::hypot(velocityX, 4.0f));
    reading.channelName = channelShown ? QStringLiteral("Data 1") : QString();
    reading.channelValue = channelValue;
    QCOMPARE(FieldProbe::text(reading), text);
}

// Longitudes 0 ... 40, latitudes 0, 45, 90; (u, v) = (1, 1) everywhere.
// Texel row 1 lies at latitude 45, where the direction is (sqrt 2, 1) / sqrt 3
// in the longitude-latitude plane; B stays |(u, v)|, at the pole too.
void MissingValuesTest::geographicVectorTexels()
{
    DatasetFiles files = DatasetFiles::rectilinear({0.0f, 10.0f, 20.0f, 30.0f, 40.0f}, {0.0f, 45.0f, 90.0f});
    files.record = [](int, int) { return std::vector<float>{1.0f, 1.0f, 0.0f}; };
    const std::unique_ptr<Dataset> dataset = loadDataset(files);
    QVERIFY(dataset);
    FieldTexels field(*dataset->getGrid());
    field.setGeographic(true);
    const size_t count = size_t(field.width()) * size_t(field.height());
    std::vector<float> vectors(count * 3), reference(count * 3);
    field.computeVectorTexels(*dataset->getChannel(0), *dataset->getChannel(1), vectors.data());
    field.sampleVectorTexels(*dataset->getChannel(0), *dataset->getChannel(1), reference.data());
    QVERIFY(sameBits(vectors, reference));
    for (float value : vectors)
        QVERIFY(std::isfinite(value));

    QCOMPARE(dataset->getGrid()->denormalisePosition(Vector3(0.0f, field.rowPosition(1), 0.0f)).y, 45.0f);
    const float *texel = vectors.data() + size_t(field.width()) * 3 + 3;
    // (1 - 2G, 2R - 1) is the unit direction along the columns and down the rows.
    const QPointF direction(1.0 - 2.0 * texel[1], 2.0 * texel[0] - 1.0);
    QVERIFY2(std::fabs(direction.x() - std::sqrt(2.0 / 3.0)) < 1e-5 && std::fabs(direction.y() + 1.0 / std::sqrt(3.0)) < 1e-5,
             qPrintable(QString("(%1, %2)").arg(direction.x()).arg(direction.y())));
    QCOMPARE(texel[2], float(std::sqrt(2.0)));
    // Row 0 is the pole: the direction runs east, finite.
    QVERIFY(std::fabs(1.0 - 2.0 * vectors[1] - 1.0) < 1e-5);
    QCOMPARE(vectors[2], float(std::sqrt(2.0)));

    // Not geographic: the plain direction (1, -1) / sqrt(2).
    FieldTexels plain(*dataset->getGrid());
    plain.computeVectorTexels(*dataset->getChannel(0), *dataset->getChannel(1), vectors.data());
    QVERIFY(std::fabs(1.0 - 2.0 * texel[1] - 1.0 / std::sqrt(2.0)) < 1e-5);
}

int runMissingValuesTests(int argc, char **argv)
{
    MissingValuesTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "MissingValuesTest.moc"
