// The CPU side of the field textures: texel layout, vector encoding, data
// normalisation, and the per-row/column computation against plain sampling.
#include "reader/DatasetLoader.h"
#include "SelectedTests.h"
#include "RenderFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "ConsoleCapture.h"
#include "SameBits.h"
#include "view/FieldTexels.h"

// Checks how FieldTexels turns a loaded dataset into float texels: three floats per texel for
// velocity, one for a data channel. The tests write a small synthetic field through DatasetFiles,
// load it back as a Dataset, build a FieldTexels on its grid and compare the buffers with
// hand-worked values, with plain per-texel sampling, with a single-threaded build or with an exact
// linear field. Channels 0 and 1 serve as the velocity components and scalar channels start at
// slot 3. Console errors are captured beside the texels, because the quick and the plain route
// must also agree on what they report. DatasetFiles is declared as a metatype so that whole
// datasets can be columns of test data.
Q_DECLARE_METATYPE(DatasetFiles)

namespace {

// Edits node positions of a grid file already written (storage order).
void moveNodes(const QString &gridPath, const std::function<void(Vector3 *nodes, int count)> &move)
{
    QFile file(gridPath);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Nodes are taken to start at byte 40 and to fill the rest of the file, three 4-byte floats
    // each. A file of 280 bytes thus holds (280 - 40) / 12 = 20 nodes.
    const int count = (bytes.size() - 40) / 12;
    move(reinterpret_cast<Vector3 *>(bytes.data() + 40), count);
    // Reading left the position at the end, so without the seek the edited bytes would be
    // appended. The size is unchanged, so the write covers the old content exactly.
    file.seek(0);
    file.write(bytes);
}

// Builds the texels by computeVectorTexels and hands back what it printed to the error stream. The
// buffer is sized here, at width times height times three, because the call receives a bare
// pointer and no length.
std::vector<float> fastVectorTexels(const FieldTexels &field, const Dataset &dataset, std::string &errors)
{
    std::vector<float> texels(size_t(field.width()) * size_t(field.height()) * 3);
    ConsoleCapture capture;
    field.computeVectorTexels(*dataset.getChannel(0), *dataset.getChannel(1), texels.data());
    errors = capture.err();
    return texels;
}

// The reference for fastVectorTexels: same channels, same buffer layout and same capture, but
// through sampleVectorTexels. Keep the two helpers alike, or their results can no longer be
// compared element by element.
std::vector<float> sampledVectorTexels(const FieldTexels &field, const Dataset &dataset, std::string &errors)
{
    std::vector<float> texels(size_t(field.width()) * size_t(field.height()) * 3);
    ConsoleCapture capture;
    field.sampleVectorTexels(*dataset.getChannel(0), *dataset.getChannel(1), texels.data());
    errors = capture.err();
    return texels;
}

// A varied field with exact zeros in both velocity components here and there.
DatasetFiles variedFiles(std::vector<float> xs, std::vector<float> ys, bool yFastest)
{
    DatasetFiles files;
    // The sizes are read before the vectors are moved away; afterwards xs and ys can no longer be
    // relied on to hold their elements.
    files.dimX = int(xs.size());
    files.dimY = int(ys.size());
    files.xs = std::move(xs);
    files.ys = std::move(ys);
    files.yFastest = yFastest;
    files.scalarChannels = 2;
    // Each node gives two velocity components, a third component and two scalars, so the scalars
    // land in slots 3 and 4. Node (1, 1) has vy = 0 but vx = 0.6, node (1, 2) has vx = 0 but vy =
    // 2.7, and node (3, 3) has both at zero, so single and double zeros are covered.
    files.record = [](int i, int j) {
        const float vx = (i + j) % 3 == 0 ? 0.0f : 0.3f + float(i) - 0.7f * float(j);
        const float vy = (i * j) % 4 == 1 ? 0.0f : float(j * j) - 1.3f * float(i);
        return std::vector<float>{vx, vy, 0.1f * float(i), float(i * j) - 2.5f, std::sin(float(i + 3 * j))};
    };
    return files;
}

} // namespace

// QTest runs each private slot as a test and calls the slot of the same name ending in _data first
// to fill its rows. The column names and types given to addColumn must match the QFETCH lines of
// the partner slot, which are checked only at run time.
class FieldTexelsTest : public QObject
{
    Q_OBJECT

private slots:
    void vectorTexelsEncodeVelocity_data();
    void vectorTexelsEncodeVelocity();
    void dataTexelsHoldTopRowFirstNormalisedByChannelRange();
    void singleRowOrColumnShowsTheNodeFound_data();
    void singleRowOrColumnShowsTheNodeFound();
    void fastTexelsEqualSampledTexels_data();
    void fastTexelsEqualSampledTexels();
    void parallelBuildEqualsSerial_data();
    void parallelBuildEqualsSerial();
    void texelsFollowALinearField_data();
    void texelsFollowALinearField();
    void textureSizes_data();
    void textureSizes();
};

void FieldTexelsTest::vectorTexelsEncodeVelocity_data()
{
    QTest::addColumn<float>("velocityX");
    QTest::addColumn<float>("velocityY");
    QTest::addColumn<bool>("yFastest");
    QTest::addColumn<float>("red");
    QTest::addColumn<float>("green");
    QTest::addColumn<float>("blue");

    // The expected colours follow R = 0.5 - 0.5 * b / length and G = 0.5 - 0.5 * a / length, with
    // the length in blue. A zero component counts as 0.0001, so zero velocity encodes as (0.0001,
    // 0.0001): red and green are both about 0.1464 and blue is about 0.000141, which avoids
    // dividing by a zero length.
    const float diagonal = 0.5f / std::sqrt(2.0f);
    const float standInLength = 0.0001f * std::sqrt(2.0f);
    // For a = 0, b = 2 the x part counts as 0.0001 and the length stays 2 to within rounding, so
    // green is 0.5 - 0.5 * 0.0001 / 2 = 0.499975 instead of exactly 0.5.
    const float hair = 0.5f * 0.0001f / 2.0f;
    // The storage order changes nothing: y fastest encodes as x fastest.
    QTest::newRow("zero velocity, x fastest") << 0.0f << 0.0f << false
                                              << 0.5f - diagonal << 0.5f - diagonal << standInLength;
    QTest::newRow("zero velocity, y fastest") << 0.0f << 0.0f << true
                                              << 0.5f - diagonal << 0.5f - diagonal << standInLength;
    QTest::newRow("a = 0, b = 2, y fastest") << 0.0f << 2.0f << true << 0.0f << 0.5f - hair << 2.0f;
    QTest::newRow("a = 0, b = 2, x fastest") << 0.0f << 2.0f << false << 0.0f << 0.5f - hair << 2.0f;
    // Read back, (1 - 2G, 2R - 1) = (3, -4) / 5 on an unflipped grid.
    QTest::newRow("a = 3, b = 4, unflipped") << 3.0f << 4.0f << false << 0.1f << 0.2f << 5.0f;
}

void FieldTexelsTest::vectorTexelsEncodeVelocity()
{
    QFETCH(float, velocityX);
    QFETCH(float, velocityY);
    QFETCH(bool, yFastest);
    QFETCH(float, red);
    QFETCH(float, green);
    QFETCH(float, blue);

    std::unique_ptr<Dataset> dataset = loadDataset(uniformFlowFiles(4, 4, velocityX, velocityY, 0, yFastest));
    QVERIFY(dataset);
    // Guards the premise of the y-fastest rows: if the loader did not mark such a grid as flipped,
    // they would only repeat the x-fastest cases.
    QCOMPARE(dataset->getGrid()->isFlipped(), yFastest);
    const FieldTexels field(*dataset->getGrid());
    std::string errors;
    const std::vector<float> texels = fastVectorTexels(field, *dataset, errors);
    QVERIFY(errors.empty());

    for (int r = 0; r < field.height(); ++r) {
        for (int c = 0; c < field.width(); ++c) {
            const float *texel = &texels[(size_t(r) * field.width() + c) * 3];
            // Green has the tightest limit, 2e-6, well below the 2.5e-5 that separates 0.499975
            // from 0.5, so losing the 0.0001 replacement fails the test. The limit on blue grows
            // with the length above 1 and stays absolute below it, where the zero-velocity length
            // of 0.000141 must still differ from 0.
            QVERIFY2(std::fabs(texel[0] - red) < 1e-5f && std::fabs(texel[1] - green) < 2e-6f
                         && std::fabs(texel[2] - blue) < 1e-5f * std::max(1.0f, blue),
                     qPrintable(QString("texel %1,%2: %3 %4 %5").arg(c).arg(r).arg(texel[0]).arg(texel[1]).arg(texel[2])));
        }
    }
}

void FieldTexelsTest::dataTexelsHoldTopRowFirstNormalisedByChannelRange()
{
    // Scalar channel 1 is 10 + 20 * j / 3: it grows with y from 10 to 30.
    DatasetFiles files = DatasetFiles::uniform(4, 4, 1.0f);
    files.scalarChannels = 1;
    // The value depends on j alone, so a swap of rows and columns or an upside-down texture shows
    // at once.
    files.record = [](int, int j) { return std::vector<float>{1.0f, 0.0f, 0.0f, 10.0f + 20.0f * float(j) / 3.0f}; };
    std::unique_ptr<Dataset> dataset = loadDataset(files);
    QVERIFY(dataset);
    const DataChannel &channel = *dataset->getChannel(3);
    const FieldTexels field(*dataset->getGrid());
    std::vector<float> texels(16);
    field.computeDataTexels(channel, texels.data());

    // Every texel lies on a node (the last ones on the grid's far edges) and
    // holds that node's value, as sampleNormalised gives it there.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const float x = float(c) / 3.0f;
            const float y = 1.0f - float(r) / 3.0f;
            // sampleNormalised takes a normalised position but returns the raw value, hence the -
            // 10 and / 20 here. For r = 1, y is 2/3, which is node row 2 with value 23.33, so the
            // texel is 0.667. In the bottom row the expected value is 0, and QCOMPARE on floats is
            // relative, so nothing but 0 passes there.
            QCOMPARE(texels[r * 4 + c], (channel.sampleNormalised(x, y) - 10.0f) / 20.0f);
            // Node rows count upwards from the bottom and texel rows downwards from the top, so
            // texel row r reads node row 3 - r.
            QCOMPARE(texels[r * 4 + c], channel.normalise(channel.getValue(dataset->getGrid()->getIndex(c, 3 - r))));
            QVERIFY(texels[r * 4 + c] >= 0.0f && texels[r * 4 + c] <= 1.0f);
            // Row 0 is the top of the grid: the texels fall row by row.
            if (r > 0)
                QVERIFY(texels[r * 4 + c] < texels[(r - 1) * 4 + c]);
        }
    }
    QCOMPARE(field.rowPosition(0), 1.0f);
    QCOMPARE(field.columnPosition(0), 0.0f);
    QCOMPARE(field.rowPosition(3), 0.0f);
    QCOMPARE(field.columnPosition(3), 1.0f);
}

void FieldTexelsTest::singleRowOrColumnShowsTheNodeFound_data()
{
    QTest::addColumn<bool>("oneRow");
    QTest::addColumn<QVector<float>>("texels");

    // Nodes at 0, 1, 3, 4 hold 5, 1, 3, 2 (normalised 1, 0, 0.5, 0.25). A
    // texel takes the first node at or beyond its position: columns sample
    // x = 0, 4/3, 8/3, 4, rows y = 4, 8/3, 4/3, 0 from the top.
    QTest::newRow("one row") << true << QVector<float>{1.0f, 0.5f, 0.5f, 0.25f};
    // The same four values as for one row, in reverse: the first texel is the top one at y = 4,
    // where the node holds 2, normalised (2 - 1) / (5 - 1) = 0.25. The node at 1 is nobody's first
    // node at or beyond, so its 0 appears in neither list.
    QTest::newRow("one column") << false << QVector<float>{0.25f, 0.5f, 0.5f, 1.0f};
}

// Without a cell to weigh over, the node found stands for the texel.
void FieldTexelsTest::singleRowOrColumnShowsTheNodeFound()
{
    QFETCH(bool, oneRow);
    QFETCH(QVector<float>, texels);
    const std::vector<float> along{0.0f, 1.0f, 3.0f, 4.0f};
    // The other axis has the single coordinate 2, so the grid has no extent in that direction and
    // no cell with four distinct corners.
    DatasetFiles files = oneRow ? DatasetFiles::rectilinear(along, {2.0f}) : DatasetFiles::rectilinear({2.0f}, along);
    files.scalarChannels = 1;
    files.record = [oneRow](int i, int j) {
        const float values[4] = {5.0f, 1.0f, 3.0f, 2.0f};
        // The value follows the axis that has four nodes; the index along the other axis is always
        // 0 and would give 5 everywhere.
        const float value = values[oneRow ? i : j];
        return std::vector<float>{value, -value, 0.0f, value};
    };
    std::unique_ptr<Dataset> dataset = loadDataset(files);
    QVERIFY(dataset);
    const FieldTexels field(*dataset->getGrid());
    QVector<float> computed(texels.size());
    field.computeDataTexels(*dataset->getChannel(3), computed.data());
    QCOMPARE(computed, texels);

    // The velocity (v, -v) points along (1, 1) in texel space everywhere.
    std::string errors;
    const std::vector<float> vectors = fastVectorTexels(field, *dataset, errors);
    QVERIFY(errors.empty());
    for (size_t t = 0; t < size_t(texels.size()); ++t) {
        // For (v, -v) the pair read back, (1 - 2G, 2R - 1), has equal parts, which is what the
        // difference tests. The smallest v is 1, with length 1.414, so blue above 1 also proves
        // that a real node was used and not a near-zero velocity.
        QVERIFY2(std::fabs(1.0f - 2.0f * vectors[t * 3 + 1] - (2.0f * vectors[t * 3] - 1.0f)) < 1e-6f
                     && vectors[t * 3 + 2] > 1.0f,
                 qPrintable(QString("texel %1: %2 %3 %4").arg(t).arg(vectors[t * 3]).arg(vectors[t * 3 + 1]).arg(vectors[t * 3 + 2])));
    }
}

void FieldTexelsTest::fastTexelsEqualSampledTexels_data()
{
    QTest::addColumn<DatasetFiles>("files");
    QTest::addColumn<bool>("movesNodes");
    QTest::addColumn<bool>("topRowOutside");
    QTest::addColumn<bool>("geographic");

    QTest::newRow("uniform 5 x 4") << variedFiles({0, 0.25f, 0.5f, 0.75f, 1}, {0, 1, 2, 3}, false) << false << false << false;
    QTest::newRow("flipped 4 x 4") << variedFiles({0, 1, 2, 3}, {0, 0.5f, 1, 1.5f}, true) << false << false << false;
    QTest::newRow("non-uniform spacing") << variedFiles({0, 0.1f, 0.35f, 0.4f, 1.7f, 2.0f}, {-1, -0.2f, 0.3f, 2.5f}, false)
                                         << false << false << false;
    QTest::newRow("flipped, non-uniform") << variedFiles({-3, -2.9f, 0, 4}, {1, 1.25f, 3, 6.5f, 7}, true) << false << false << false;
    // Cells of zero width lie at both ends of x and in the middle of y, so a weight that divides
    // by the cell width meets a zero there.
    QTest::newRow("repeated coordinates") << variedFiles({0, 0, 1, 2, 2}, {0, 1, 1, 3}, false) << false << false << false;
    QTest::newRow("one row") << variedFiles({0, 1, 3, 4}, {2}, false) << false << false << false;
    // (max - min) + min rounds above max: row 0 (y = 1) is taken back onto the top edge.
    QTest::newRow("top row rounds outside") << variedFiles({0, 1, 2}, {-29.1263695f, -10, 0, 6.43155575f}, false)
                                            << false << false << false;
    QTest::newRow("nodes off the lattice") << variedFiles({0, 1, 2, 3, 4}, {0, 1, 2, 3}, false) << true << false << false;
    // Weighted sums that round past the float range are taken again in double precision.
    const float largest = std::numeric_limits<float>::max();
    // The length of this velocity is about 1.054 times the largest float, so it does not fit a
    // float even though both components do. Both routes must still give the same bits and the same
    // messages.
    QTest::newRow("the largest float velocity") << uniformFlowFiles(21, 21, largest, -largest / 3.0f, 2)
                                                << false << false << false;
    // Longitude-latitude maps: the x part is scaled by the row's eastward factor.
    QTest::newRow("map, uniform") << variedFiles({0, 90, 180, 270, 359}, {-80, -30, 0, 45, 89.5f}, false)
                                  << false << false << true;
    QTest::newRow("map, flipped, non-uniform") << variedFiles({-10, -2.5f, 0, 40}, {-89, 10, 12, 60.5f}, true)
                                               << false << false << true;
    QTest::newRow("map, the largest float velocity")
        << uniformFlowFiles(21, 21, largest, -largest / 3.0f, 2) << false << false << true;
}

void FieldTexelsTest::fastTexelsEqualSampledTexels()
{
    QFETCH(DatasetFiles, files);
    QFETCH(bool, movesNodes);
    QFETCH(bool, topRowOutside);
    QFETCH(bool, geographic);

    QTemporaryDir folder;
    const QString gridPath = files.write(folder.filePath("field"));
    if (movesNodes) {
        // Inner nodes leave their column and row lines, and z varies.
        moveNodes(gridPath, [](Vector3 *nodes, int count) {
            for (int n = 0; n < count; ++n)
                nodes[n].z = 0.01f * float(n % 3);
            // These indices suit the 5 x 4 grid stored x fastest, the one row that moves nodes: 6
            // is column 1 of row 1, 8 is column 3 of row 1 and 12 is column 2 of row 2. On another
            // grid size or storage order they could fall on the border.
            nodes[6].x += 0.2f;
            nodes[8].y -= 0.3f;
            nodes[12].x -= 0.1f;
            nodes[12].y += 0.15f;
        });
    }
    Dataset dataset;
    bool loaded = false;
    {
        ConsoleCapture quiet;
        loaded = DatasetLoader::load(dataset, gridPath.toStdString(), false);
    }
    QVERIFY(loaded);
    QCOMPARE(dataset.getGrid()->isFlipped(), files.yFastest);
    FieldTexels field(*dataset.getGrid());
    // Set before either route runs. Both use this one object, so they share the same map scaling.
    field.setGeographic(geographic);

    std::string fastErrors;
    std::string sampledErrors;
    // The two calls may be evaluated in either order, which is harmless because each fills its own
    // buffer and its own error string. The strings are compared only in the next statement, once
    // both are filled.
    QVERIFY(sameBits(fastVectorTexels(field, dataset, fastErrors), sampledVectorTexels(field, dataset, sampledErrors)));
    QCOMPARE(fastErrors, sampledErrors);

    // Slot 1 is a velocity component, which in the varied fields contains exact zeros; 3 and 4 are
    // the two scalars.
    for (int slot : {1, 3, 4}) {
        const DataChannel &channel = *dataset.getChannel(slot);
        std::vector<float> fast(size_t(field.width()) * size_t(field.height()));
        std::vector<float> sampled(fast.size());
        std::string fastDataErrors;
        std::string sampledDataErrors;
        {
            ConsoleCapture capture;
            field.computeDataTexels(channel, fast.data());
            fastDataErrors = capture.err();
        }
        {
            ConsoleCapture capture;
            field.sampleDataTexels(channel, sampled.data());
            sampledDataErrors = capture.err();
        }
        QVERIFY2(sameBits(fast, sampled), qPrintable(QString("slot %1").arg(slot)));
        QCOMPARE(fastDataErrors, sampledDataErrors);
    }

    // Two velocity samples per texel of the outside row, each with its line.
    std::string outsideLines;
    for (int c = 0; c < field.width() * 2; ++c)
        outsideLines += "Outside of the dataset\n";
    QCOMPARE(fastErrors, topRowOutside ? outsideLines : std::string());
}

void FieldTexelsTest::parallelBuildEqualsSerial_data()
{
    QTest::addColumn<DatasetFiles>("files");
    QTest::addColumn<bool>("movesNodes");

    // Large enough that the build takes several threads.
    auto graded = [](int count, float start, float scale) {
        std::vector<float> axis(static_cast<size_t>(count), 0.0f);
        for (int k = 0; k < count; ++k)
            axis[size_t(k)] = start + scale * float(k) * float(k + 7);
        return axis;
    };
    QTest::newRow("graded 420 x 190") << variedFiles(graded(420, -2.0f, 0.001f), graded(190, 3.0f, 0.02f), false)
                                      << false;
    QTest::newRow("graded, y fastest") << variedFiles(graded(190, 0.0f, 0.5f), graded(420, -9.0f, 0.001f), true)
                                       << false;
    QTest::newRow("nodes off the lattice") << variedFiles(graded(300, 0.0f, 1.0f), graded(250, 0.0f, 1.0f), false)
                                           << true;
    QTest::newRow("top row rounds outside")
        << variedFiles(graded(7000, 0.0f, 0.01f), {-29.1263695f, -10, 0, 1, 2, 3, 4, 5, 6, 6.2f, 6.43155575f}, false)
        << false;
}

void FieldTexelsTest::parallelBuildEqualsSerial()
{
    QFETCH(DatasetFiles, files);
    QFETCH(bool, movesNodes);

    QTemporaryDir folder;
    const QString gridPath = files.write(folder.filePath("field"));
    if (movesNodes) {
        moveNodes(gridPath, [](Vector3 *nodes, int count) {
            // Nodes 7, 20, 33 and so on shift in x by 0.25. The smallest step on that grid is 8,
            // so no node passes its neighbour.
            for (int n = 7; n < count; n += 13)
                nodes[n].x += 0.25f;
        });
    }
    Dataset dataset;
    bool loaded = false;
    {
        ConsoleCapture quiet;
        loaded = DatasetLoader::load(dataset, gridPath.toStdString(), false);
    }
    QVERIFY(loaded);
    FieldTexels serial(*dataset.getGrid());
    serial.setThreadCount(1);
    FieldTexels parallel(*dataset.getGrid());
    parallel.setThreadCount(4);
    const size_t texels = size_t(serial.width()) * size_t(serial.height());
    // Keeps the comparison meaningful: on a smaller texture the build might not split its work,
    // and the test would compare two serial runs. The four grids have between 75000 and 79800
    // nodes.
    QVERIFY(texels >= 65536);

    std::string serialErrors;
    std::string parallelErrors;
    std::vector<float> serialVectors = fastVectorTexels(serial, dataset, serialErrors);
    QVERIFY(sameBits(serialVectors, fastVectorTexels(parallel, dataset, parallelErrors)));
    QCOMPARE(parallelErrors, serialErrors);

    for (int slot : {3, 4}) {
        const DataChannel &channel = *dataset.getChannel(slot);
        std::vector<float> one(texels);
        std::vector<float> several(texels);
        std::vector<int> announced;
        {
            ConsoleCapture quiet;
            serial.computeDataTexels(channel, one.data());
            // The callback appends to a plain vector without a lock, so the test relies on the
            // rows being announced one at a time, even with four threads at work.
            parallel.computeDataTexels(channel, several.data(), [&announced](int row) { announced.push_back(row); });
        }
        QVERIFY2(sameBits(one, several), qPrintable(QString("slot %1").arg(slot)));
        // Every row announced once, in order, whichever thread took it.
        QCOMPARE(int(announced.size()), parallel.height());
        for (int r = 0; r < parallel.height(); ++r)
            QCOMPARE(announced[size_t(r)], r);

        // Built band by band, as large textures are uploaded, the rows are the same.
        std::vector<float> banded(texels);
        // 37 divides none of the grid row counts used here, so a short band is met as well: 190
        // rows make five full bands and one of 5. The std::min keeps that last band inside the
        // texture.
        const int bandRows = 37;
        for (int first = 0; first < parallel.height(); first += bandRows) {
            ConsoleCapture quiet;
            // The pointer passed is where the band's own first row belongs, so the rows are
            // written from the start of that pointer and not at an offset of first rows from it.
            parallel.computeDataRows(channel, first, std::min(bandRows, parallel.height() - first),
                                     banded.data() + size_t(first) * size_t(parallel.width()));
        }
        QVERIFY(sameBits(one, banded));
    }
    std::vector<float> bandedVectors(texels * 3);
    const int half = parallel.height() / 2;
    {
        ConsoleCapture quiet;
        parallel.computeVectorRows(*dataset.getChannel(0), *dataset.getChannel(1), 0, half, bandedVectors.data());
        // The second call takes height minus half rows, so an odd height loses none: 11 rows split
        // into 5 and 6. The offset counts three floats per texel.
        parallel.computeVectorRows(*dataset.getChannel(0), *dataset.getChannel(1), half, parallel.height() - half,
                                   bandedVectors.data() + size_t(half) * size_t(parallel.width()) * 3);
    }
    QVERIFY(sameBits(serialVectors, bandedVectors));
}

void FieldTexelsTest::texelsFollowALinearField_data()
{
    QTest::addColumn<DatasetFiles>("files");

    // The graded axis runs from 0 to 2.376 with steps growing from 0.024 to 0.192; the uniform one
    // runs from 0 to 4 in steps of 0.25.
    std::vector<float> graded;
    for (int k = 0; k < 23; ++k)
        graded.push_back(0.02f * float(k) + 0.004f * float(k * k));
    std::vector<float> uniform;
    for (int k = 0; k < 17; ++k)
        uniform.push_back(0.25f * float(k));
    QTest::newRow("uniform, texels on the nodes") << DatasetFiles::rectilinear(uniform, uniform);
    QTest::newRow("graded, texels between nodes") << DatasetFiles::rectilinear(graded, uniform);
    QTest::newRow("graded, y fastest") << DatasetFiles::rectilinear(uniform, graded, true);
}

// On a saddle, a linear field, every vector texel holds the exact velocity
// at its position, so its direction is the field's, and every data texel the
// exact value of a linear channel: the picture, the arrows and the evenly
// spaced lines show the field where it is. (A weighting that is not bilinear
// moved the field by a quarter of a cell and turned the directions by up to
// several degrees near the centre.)
void FieldTexelsTest::texelsFollowALinearField()
{
    QFETCH(DatasetFiles, files);
    // The centre lies inside each of the three grids but on no node line, neither a multiple of
    // 0.25 nor a graded coordinate. No node therefore has an exactly zero velocity component, and
    // the 0.0001 replacement cannot disturb the linear field.
    const double centreX = 1.93;
    const double centreY = 2.11;
    const auto linear = [](double x, double y) { return 0.75 * x - 1.5 * y + 2.0; };
    // The coordinates are copied into the closure, so it does not refer back to the files object
    // that stores it and stays valid if that object is copied or moved.
    files.record = [xs = files.xs, ys = files.ys, centreX, centreY, linear](int i, int j) {
        const double x = xs[size_t(i)];
        const double y = ys[size_t(j)];
        return std::vector<float>{float(x - centreX), float(centreY - y), 0.0f, float(linear(x, y))};
    };
    files.scalarChannels = 1;
    std::unique_ptr<Dataset> dataset = loadDataset(files);
    QVERIFY(dataset);
    const FieldTexels field(*dataset->getGrid());
    std::vector<float> texels(size_t(field.width()) * size_t(field.height()) * 3);
    std::vector<float> samples(size_t(field.width()) * size_t(field.height()));
    {
        ConsoleCapture quiet;
        field.computeVectorTexels(*dataset->getChannel(0), *dataset->getChannel(1), texels.data());
        // Gives the channel's values in their own units, unlike computeDataTexels, so they can be
        // held against linear() without knowing the channel's range.
        field.computeSampleTexels(*dataset->getChannel(3), samples.data());
        QVERIFY(quiet.err().empty());
    }
    const GridGeometry &grid = *dataset->getGrid();
    double largest = 0.0;
    for (int r = 0; r < field.height(); ++r) {
        for (int c = 0; c < field.width(); ++c) {
            // The reference is evaluated at the texel's own position, turned from 0..1 back into
            // grid coordinates, so a texel between nodes is judged by the field there and not by
            // the nearest node.
            const Vector3 p = grid.denormalisePosition(Vector3(field.columnPosition(c), field.rowPosition(r), 0.0f));
            const double a = double(p.x) - centreX;
            const double b = centreY - double(p.y);
            const float *texel = &texels[(size_t(r) * size_t(field.width()) + size_t(c)) * 3];
            // (1 - 2G, 2R - 1) reads back as (a, -b) / |v|.
            const double angle = std::atan2(double(2.0f * texel[0] - 1.0f), double(1.0f - 2.0f * texel[1]))
                               - std::atan2(-b, a);
            // The remainder wraps the difference into -180 to 180 degrees: directions of 179.9 and
            // -179.9 differ by 0.2 and not by 359.8. The worst angle is gathered over the whole
            // texture and judged once after the loops.
            largest = std::max(largest, std::fabs(std::remainder(angle, 2.0 * M_PI)));
            QVERIFY2(std::fabs(double(texel[2]) - std::hypot(a, b)) < 1e-5 * std::max(1.0, std::hypot(a, b)),
                     qPrintable(QString("texel %1,%2: length %3").arg(c).arg(r).arg(texel[2])));
            const float sample = samples[size_t(r) * size_t(field.width()) + size_t(c)];
            QVERIFY2(std::fabs(double(sample) - linear(p.x, p.y)) < 1e-5,
                     qPrintable(QString("texel %1,%2: %3, not %4").arg(c).arg(r).arg(sample).arg(linear(p.x, p.y))));
        }
    }
    // Float rounding of positions and weights only: well under a thousandth of a degree.
    QVERIFY2(largest * 180.0 / M_PI < 1e-3, qPrintable(QString("%1 degrees").arg(largest * 180.0 / M_PI)));
}

void FieldTexelsTest::textureSizes_data()
{
    QTest::addColumn<int>("texels");
    QTest::addColumn<int>("powerOfTwo");

    // Zero texels still give a size of 1, so a texture is never zero wide. Exact powers such as
    // 1024 stay as they are, while 1025 goes up to 2048.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3") << 3 << 4;
    QTest::newRow("60") << 60 << 64;
    QTest::newRow("100") << 100 << 128;
    QTest::newRow("1024") << 1024 << 1024;
    QTest::newRow("1025") << 1025 << 2048;
}

void FieldTexelsTest::textureSizes()
{
    QFETCH(int, texels);
    QFETCH(int, powerOfTwo);
    QCOMPARE(FieldTexels::nextPowerOfTwo(texels), powerOfTwo);
    // With false the size is rounded up to a power of two exactly as nextPowerOfTwo does it; with
    // true the count is kept, so 100 gives 128 or 100, and 0 gives 1 or 0.
    QCOMPARE(FieldTexels::textureSize(texels, false), powerOfTwo);
    QCOMPARE(FieldTexels::textureSize(texels, true), texels);
}

// Entry point for a runner that holds several test classes: it passes the command line on and
// returns the result of execSelectedTests. The test object lives only for this call.
int runFieldTexelsTests(int argc, char **argv)
{
    FieldTexelsTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "FieldTexelsTest.moc"
