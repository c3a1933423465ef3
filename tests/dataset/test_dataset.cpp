/*
 * Checks reading grid and data files, the geometry and index arithmetic of a grid, cell lookup and
 * interpolation, derived channels and the messages printed on the way. Most tests write small
 * files into a temporary folder, load them through DatasetLoader and compare the dataset with the
 * values that went into the files. Console output is captured, since its exact text is part of
 * what is checked, and an allocation probe bounds the memory taken for bad files and during
 * sampling. The last tests load prepared sample datasets and run the tool that writes such files;
 * they find both through environment variables. Most tests are pairs, where the function ending in
 * _data supplies the rows that its partner fetches by column name.
 */
#include "AllocationProbe.h"
#include "ConsoleCapture.h"
#include "DatasetFiles.h"
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "dataset/GridHeader.h"
#include "dataset/SampleCell.h"
#include "SelectedTests.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
// Marks a file that is not to be written at all. An empty QByteArray cannot serve for that,
// because an empty file is a case of its own.
const QByteArray missing("<missing>");

std::string local(const QString &path)
{
    // The loader takes a byte string, and so do std::fopen and std::rename, so paths are converted
    // to the encoding that the file system functions expect.
    return QFile::encodeName(path).toStdString();
}

// Node records (x, y, 0) of a rectilinear grid in the chosen storage order.
std::vector<float> nodeRecords(const std::vector<float> &xs, const std::vector<float> &ys, bool yFastest = false)
{
    std::vector<float> records;
    // The outer loop runs over the slow axis. For xs {0, 1, 2} and ys {0, 1} the x-fastest records
    // start (0,0,0), (1,0,0), (2,0,0), (0,1,0); with y fastest they start (0,0,0), (0,1,0),
    // (1,0,0). Component c of node n is at 3 n + c either way.
    const size_t outer = yFastest ? xs.size() : ys.size();
    const size_t inner = yFastest ? ys.size() : xs.size();
    for (size_t a = 0; a < outer; ++a) {
        for (size_t b = 0; b < inner; ++b) {
            records.push_back(xs[yFastest ? a : b]);
            records.push_back(ys[yFastest ? b : a]);
            records.push_back(0.0f);
        }
    }
    return records;
}

QByteArray floatBytes(const std::vector<float> &values, bool bigEndian = false)
{
    QByteArray bytes;
    for (float v : values) {
        char raw[4];
        std::memcpy(raw, &v, 4);
        // Reversing the four bytes gives big-endian data on a little-endian machine; 1.0f turns
        // from 00 00 80 3F into 3F 80 00 00.
        if (bigEndian)
            std::swap(raw[0], raw[3]), std::swap(raw[1], raw[2]);
        bytes.append(raw, 4);
    }
    return bytes;
}

// Value k is 0.5 k, which a float holds exactly and which differs for each position, so a
// misplaced read shows up as a wrong number.
QByteArray floatBytes(int count)
{
    std::vector<float> values;
    for (int k = 0; k < count; ++k)
        values.push_back(0.5f * static_cast<float>(k));
    return floatBytes(values);
}

// A grid file: the header text padded with blanks to 40 bytes, then the records.
QByteArray gridBytes(const char *header, const std::vector<float> &records, bool bigEndian = false)
{
    QByteArray bytes(header);
    // The header must not be longer than 40 characters, or the records would no longer start at
    // byte 40. The swap affects the records alone; the header is text and has no byte order.
    bytes.append(QByteArray(40 - bytes.size(), ' '));
    return bytes + floatBytes(records, bigEndian);
}

// Loads with the console captured; the dataset keeps what was read.
bool loadQuietly(Dataset &dataset, const QString &path, bool swap = false)
{
    ConsoleCapture console;
    return DatasetLoader::load(dataset, local(path), swap);
}

Vector3 at(float x, float y)
{
    return Vector3(x, y, 0.0f);
}

} // namespace

// QtTest stores column values in QVariant, which needs these declarations. They have to stand at
// global scope and before the first addColumn or QFETCH that uses the types.
Q_DECLARE_METATYPE(Vector3)
Q_DECLARE_METATYPE(std::vector<float>)
Q_DECLARE_METATYPE(std::vector<int>)

class TestDataset : public QObject
{
    Q_OBJECT

private:
    // The folder is deleted together with the test object, so files written by one test stay
    // available until the whole suite has finished.
    QTemporaryDir folder;
    int fileCounter = 0;

    // Gives a path without extension and a new number on each call, so data rows and tests never
    // overwrite each other's files.
    QString freshBase() { return folder.filePath(QString("case%1").arg(++fileCounter)); }
    // A 3 x 3 grid with columns at x = 0, 1, 2 and rows at y = 0, 1, 2 and one
    // scalar channel holding 10 i + j at node (i, j).
    QString writeUnitGrid(bool yFastest);

private slots:
    void initTestCase();

    void readsHeaderAndStorageOrder_data();
    void readsHeaderAndStorageOrder();
    void readsByteSwappedFiles();
    void axesAgreeWithTheFileRecords_data();
    void axesAgreeWithTheFileRecords();
    void indexArithmetic_data();
    void indexArithmetic();
    void findNodeMatchesLinearScan_data();
    void findNodeMatchesLinearScan();
    void findNodeClampsBeyondTheGrid();
    void cellWeights_data();
    void cellWeights();
    void bentCellsKeepLinearFields();
    void samplesAndNormalisedPositions_data();
    void samplesAndNormalisedPositions();
    void samplingAllocatesNothing();
    void oneRowOneColumnAndRepeatedCoordinates_data();
    void oneRowOneColumnAndRepeatedCoordinates();
    void rangeOnlyWidens();
    void derivedChannels();
    void slotTable();
    void successfulLoadConsole();
    void loadsWholeFiles_data();
    void loadsWholeFiles();
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();
    void nodeCountLimits_data();
    void nodeCountLimits();
    void gridFileNames_data();
    void gridFileNames();
    void optionsAGridFileHasNoChoiceFor_data();
    void optionsAGridFileHasNoChoiceFor();
    void loadsNonAsciiFileName();
    void sampleDatasetsLoad_data();
    void sampleDatasetsLoad();
    void sampleToolWritesBenchmarkField();
};

// QtTest calls this before the other slots and skips them if it fails, so the tests below can rely
// on the folder being there.
void TestDataset::initTestCase()
{
    QVERIFY(folder.isValid());
}

QString TestDataset::writeUnitGrid(bool yFastest)
{
    DatasetFiles files = DatasetFiles::uniform(3, 3);
    files.yFastest = yFastest;
    files.scalarChannels = 1;
    // The first three values of a record are the velocity components and scalars follow, which
    // puts 10 i + j into channel 3. The velocity (1, 2, 0) is constant and thus cannot be confused
    // with it.
    files.record = [](int i, int j) { return std::vector<float>{1.0f, 2.0f, 0.0f, 10.0f * i + j}; };
    return files.write(freshBase());
}

void TestDataset::readsHeaderAndStorageOrder_data()
{
    QTest::addColumn<std::vector<float>>("xs");
    QTest::addColumn<std::vector<float>>("ys");
    QTest::addColumn<bool>("yFastest");
    // Separate from yFastest because the two can differ: with a single column both storage orders
    // give the same file, so the grid reports itself as not flipped.
    QTest::addColumn<bool>("flipped");
    QTest::addColumn<QString>("gridLines");

    QTest::newRow("3 x 2, x fastest") << std::vector<float>{0, 1, 2} << std::vector<float>{0, 1} << false << false
                                      << "Dimensions: 3 x 2 x 1\nX Boundaries: 0 ... 2\nY Boundaries: 0 ... 1\n";
    QTest::newRow("3 x 3, y fastest") << std::vector<float>{0, 1, 2} << std::vector<float>{0, 1, 2} << true << true
                                      << "Dimensions: 3 x 3 x 1\nFlipped Y and X dimensions.\n"
                                         "X Boundaries: 0 ... 2\nY Boundaries: 0 ... 2\n";
    QTest::newRow("4 x 5 non-uniform, y fastest")
        << std::vector<float>{-1.5f, 0, 0.25f, 4} << std::vector<float>{10, 10.5f, 12, 20, 21} << true << true
        << "Dimensions: 4 x 5 x 1\nFlipped Y and X dimensions.\n"
           "X Boundaries: -1.5 ... 4\nY Boundaries: 10 ... 21\n";
    QTest::newRow("4 x 5 non-uniform, x fastest")
        << std::vector<float>{-1.5f, 0, 0.25f, 4} << std::vector<float>{10, 10.5f, 12, 20, 21} << false << false
        << "Dimensions: 4 x 5 x 1\nX Boundaries: -1.5 ... 4\nY Boundaries: 10 ... 21\n";
    // Rows of zero height at the start: the first two nodes of the y-fastest
    // file share their y as well as their x.
    QTest::newRow("4 x 3, first rows share y, y fastest")
        << std::vector<float>{0, 1, 2, 3} << std::vector<float>{0, 0, 1} << true << true
        << "Dimensions: 4 x 3 x 1\nFlipped Y and X dimensions.\nX Boundaries: 0 ... 3\nY Boundaries: 0 ... 1\n";
    QTest::newRow("4 x 3, first rows share y, x fastest")
        << std::vector<float>{0, 1, 2, 3} << std::vector<float>{0, 0, 1} << false << false
        << "Dimensions: 4 x 3 x 1\nX Boundaries: 0 ... 3\nY Boundaries: 0 ... 1\n";
    // The first three nodes lie in one place, so both first runs keep their
    // cross coordinate; the run that reaches the far side tells.
    QTest::newRow("3 x 4, first three rows share y, y fastest")
        << std::vector<float>{0, 1, 2} << std::vector<float>{0, 0, 0, 1} << true << true
        << "Dimensions: 3 x 4 x 1\nFlipped Y and X dimensions.\nX Boundaries: 0 ... 2\nY Boundaries: 0 ... 1\n";
    QTest::newRow("4 x 3, first three columns share x, x fastest")
        << std::vector<float>{0, 0, 0, 1} << std::vector<float>{0, 1, 2} << false << false
        << "Dimensions: 4 x 3 x 1\nX Boundaries: 0 ... 1\nY Boundaries: 0 ... 2\n";
    QTest::newRow("one row") << std::vector<float>{0, 1, 2, 3} << std::vector<float>{5} << false << false
                             << "Dimensions: 4 x 1 x 1\nX Boundaries: 0 ... 3\nY Boundaries: 5 ... 5\n";
    QTest::newRow("one column") << std::vector<float>{5} << std::vector<float>{0, 1, 2, 3} << true << false
                                << "Dimensions: 1 x 4 x 1\nX Boundaries: 5 ... 5\nY Boundaries: 0 ... 3\n";
}

void TestDataset::readsHeaderAndStorageOrder()
{
    QFETCH(std::vector<float>, xs);
    QFETCH(std::vector<float>, ys);
    QFETCH(bool, yFastest);
    QFETCH(bool, flipped);
    QFETCH(QString, gridLines);

    DatasetFiles files = DatasetFiles::rectilinear(xs, ys, yFastest);
    files.scalarChannels = 1;
    // Channels 0 and 1 carry the node's own indices and channel 3 combines them, so a value read
    // from the wrong node tells which node it came from.
    files.record = [](int i, int j) { return std::vector<float>{float(i), float(j), 0.0f, 100.0f * i + j}; };
    const QString path = files.write(freshBase());

    Dataset dataset;
    ConsoleCapture console;
    QVERIFY(DatasetLoader::load(dataset, local(path), false));
    console.stop();
    const QString out = QString::fromStdString(console.out());
    // The text is matched from the end of the loading line up to the channel count, so an
    // unexpected line in between, such as a flip notice, makes this fail.
    QVERIFY2(out.contains("' ... \n" + gridLines + "Channels: 1\n"), qPrintable(out));

    const GridGeometry &grid = *dataset.getGrid();
    QCOMPARE(grid.isFlipped(), flipped);
    QCOMPARE(grid.getDimX(), files.dimX);
    QCOMPARE(grid.getDimY(), files.dimY);
    // The dimensions keep their meaning of columns and rows, while width is the length of one
    // stored run. A flipped 4 x 5 grid therefore has dimensions 4 and 5 but width 5 and height 4.
    QCOMPARE(grid.getWidth(), flipped ? files.dimY : files.dimX);
    QCOMPARE(grid.getHeight(), flipped ? files.dimX : files.dimY);
    // Every node sits where its indices say, and every channel follows the grid's order.
    for (int i = 0; i < files.dimX; ++i) {
        for (int j = 0; j < files.dimY; ++j) {
            // getIndex and the pair getColumn and getRow must be inverses of each other in both
            // storage orders; the positions and channel values are then read through the same
            // index.
            const int n = grid.getIndex(i, j);
            QCOMPARE(grid.getColumn(n), i);
            QCOMPARE(grid.getRow(n), j);
            QCOMPARE(grid.getPositionX(n), xs[size_t(i)]);
            QCOMPARE(grid.getPositionY(n), ys[size_t(j)]);
            QCOMPARE(dataset.getChannel(0)->getValue(n), float(i));
            QCOMPARE(dataset.getChannel(3)->getValue(n), 100.0f * i + j);
        }
    }
}

void TestDataset::readsByteSwappedFiles()
{
    const std::vector<float> records = nodeRecords({0, 1.5f, 3}, {-2, 2});
    std::vector<float> values;
    // Six nodes with three velocity components and one scalar make 24 values, all different, so
    // that both a wrong byte order and a wrong position are noticed.
    for (int k = 0; k < 6 * 4; ++k)
        values.push_back(1.25f * k - 7.0f);
    const QString base = freshBase();
    QVERIFY(writeBytes(base + ".gri", gridBytes("SN4DB 3 2 1 1 1 0.5", records, true).toStdString()));
    QVERIFY(writeBytes(base + ".00000.dat", floatBytes(values, true).toStdString()));

    Dataset dataset;
    QVERIFY(loadQuietly(dataset, base + ".gri", true));
    const GridGeometry &grid = *dataset.getGrid();
    QCOMPARE(grid.getMax().x, 3.0f);
    QCOMPARE(grid.getMin().y, -2.0f);
    for (int n = 0; n < 6; ++n) {
        // These are the unswapped source values, with strides of 3 floats per node in the grid
        // file and 4 in the data file.
        QCOMPARE(grid.getPositionX(n), records[size_t(3 * n)]);
        QCOMPARE(grid.getPositionY(n), records[size_t(3 * n + 1)]);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(dataset.getChannel(k)->getValue(n), values[size_t(4 * n + k)]);
    }
}

void TestDataset::axesAgreeWithTheFileRecords_data()
{
    QTest::addColumn<std::vector<float>>("xs");
    QTest::addColumn<std::vector<float>>("ys");
    QTest::addColumn<bool>("yFastest");
    // Record (node, component) moved by a quarter, -1 for none; and whether
    // the grid is then still rectilinear (kept as axes).
    QTest::addColumn<int>("movedNode");
    QTest::addColumn<int>("movedComponent");
    QTest::addColumn<bool>("rectilinear");

    const std::vector<float> graded{-3, -2.5f, -2.25f, 0, 7.5f};
    const std::vector<float> rows{1e-3f, 2e-3f, 0.5f, 100};
    QTest::newRow("graded, x fastest") << graded << rows << false << -1 << 0 << true;
    QTest::newRow("graded, y fastest") << graded << rows << true << -1 << 0 << true;
    QTest::newRow("odd 3 x 7, y fastest") << std::vector<float>{-1, 0, 1}
                                          << std::vector<float>{0, 1, 2, 3, 5, 8, 13} << true << -1 << 0 << true;
    QTest::newRow("one row") << std::vector<float>{0, 1, 2} << std::vector<float>{4} << false << -1 << 0 << true;
    // With five columns and x fastest, node 7 is column 2 of row 1. Its x becomes -2, which still
    // lies between its neighbours, so the grid stays well ordered but no longer fits plain axes.
    QTest::newRow("inner node off its column") << graded << rows << false << 7 << 0 << false;
    // With runs of four nodes, node 9 is column 2, row 1, and its y grows from 0.002 to 0.252.
    QTest::newRow("inner node off its row, y fastest") << graded << rows << true << 9 << 1 << false;
    // The last of the 20 nodes is moved, so a comparison that stops one node early would wrongly
    // keep the axes.
    QTest::newRow("last node off its row") << graded << rows << false << 19 << 1 << false;
    // The x and y of all nodes still fit the axes here; the z of 0.25 alone is reason to keep the
    // full records.
    QTest::newRow("one node with another z") << graded << rows << true << 12 << 2 << false;
    // More nodes than one block of the reader; the node off its place comes late.
    std::vector<float> many(700);
    // The quadratic term makes the spacing grow from column to column, so positions cannot be
    // rebuilt from a start and a constant step.
    for (size_t k = 0; k < many.size(); ++k)
        many[k] = 0.5f * float(k) + 0.001f * float(k * k);
    const std::vector<float> manyRows(many.begin(), many.begin() + 450);
    QTest::newRow("700 x 450, y fastest") << many << manyRows << true << -1 << 0 << true;
    // Node 314995 is column 695 of row 449, the last row, so the axes must be given up after
    // nearly all of the file has been seen to fit them.
    QTest::newRow("700 x 450, last block off") << many << manyRows << false << 700 * 450 - 5 << 1 << false;
}

void TestDataset::axesAgreeWithTheFileRecords()
{
    QFETCH(std::vector<float>, xs);
    QFETCH(std::vector<float>, ys);
    QFETCH(bool, yFastest);
    QFETCH(int, movedNode);
    QFETCH(int, movedComponent);
    QFETCH(bool, rectilinear);

    std::vector<float> records = nodeRecords(xs, ys, yFastest);
    if (movedNode >= 0)
        records[size_t(3 * movedNode + movedComponent)] += 0.25f;
    const QString path = freshBase() + ".gri";
    // The header promises no scalar channels, and no data file is written, because this test reads
    // the grid alone and does not go through the loader.
    const std::string header = "SN4DB " + std::to_string(xs.size()) + " " + std::to_string(ys.size()) + " 1 0 1 0";
    QVERIFY(writeBytes(path, gridBytes(header.c_str(), records).toStdString()));

    GridGeometry grid;
    std::FILE *file = std::fopen(local(path).c_str(), "rb");
    QVERIFY(file);
    char block[40];
    // readGrid continues from the current file position, so the 40 header bytes have to be
    // consumed first and passed in as text.
    QCOMPARE(std::fread(block, 1, 40, file), size_t(40));
    bool read = false;
    {
        ConsoleCapture console;
        read = grid.readGrid(gridHeaderText(block, 40), file, false, local(path));
    }
    std::fclose(file);
    QVERIFY(read);
    QCOMPARE(grid.isRectilinear(), rectilinear);
    const size_t axesBytes = (xs.size() + ys.size()) * sizeof(float);
    // A rectilinear grid holds one float per column and row. For 5 x 4 nodes that is 36 bytes;
    // keeping the records as well adds 20 times 12 bytes and makes 276.
    QCOMPARE(grid.heldBytes(), rectilinear ? axesBytes : axesBytes + records.size() * sizeof(float));
    // Whatever the grid keeps, every node answers with the file's record, bit for bit.
    const int nodes = grid.getNodeCount();
    QCOMPARE(size_t(3 * nodes), records.size());
    for (int n = 0; n < nodes; ++n) {
        const Vector3 p = grid.getPosition(n);
        const float expected[3] = {records[size_t(3 * n)], records[size_t(3 * n + 1)], records[size_t(3 * n + 2)]};
        // QCOMPARE treats nearly equal floats as equal, which would hide a rounded position.
        // Comparing the bytes also tells 0 from -0.
        if (std::memcmp(&p.x, &expected[0], 4) != 0 || std::memcmp(&p.y, &expected[1], 4) != 0
            || std::memcmp(&p.z, &expected[2], 4) != 0 || grid.getPositionX(n) != expected[0]
            || grid.getPositionY(n) != expected[1])
            QFAIL(qPrintable(QString("node %1: %2 %3 %4").arg(n).arg(p.x).arg(p.y).arg(p.z)));
    }
}

void TestDataset::indexArithmetic_data()
{
    QTest::addColumn<int>("dimX");
    QTest::addColumn<int>("dimY");
    QTest::addColumn<bool>("yFastest");
    QTest::addColumn<int>("width");                 // the run length of the storage order
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("node");                  // the index of column 1, row 2
    QTest::addColumn<int>("leftNeighbour");
    QTest::addColumn<int>("lowerNeighbour");
    QTest::addColumn<int>("nodeInFirstColumn");     // has no left neighbour
    QTest::addColumn<int>("nodeInFirstRow");        // has no lower neighbour

    // Index (1, 2) is 1 + 2 * 4 = 9, its left neighbour 8 and its lower neighbour one run back, 5.
    // Node 8 is (0, 2) and node 2 is (2, 0), so each lacks one of the neighbours.
    QTest::newRow("x fastest, 4 x 3") << 4 << 3 << false << 4 << 3 << 9 << 8 << 5 << 8 << 2;
    // 3 columns of 4 nodes: the run length is dimY.
    QTest::newRow("y fastest, 3 x 4") << 3 << 4 << true << 4 << 3 << 6 << 2 << 5 << 3 << 4;
}

void TestDataset::indexArithmetic()
{
    QFETCH(int, dimX);
    QFETCH(int, dimY);
    QFETCH(bool, yFastest);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, node);
    QFETCH(int, leftNeighbour);
    QFETCH(int, lowerNeighbour);
    QFETCH(int, nodeInFirstColumn);
    QFETCH(int, nodeInFirstRow);
    DatasetFiles files = DatasetFiles::uniform(dimX, dimY);
    files.yFastest = yFastest;
    Dataset dataset;
    QVERIFY(loadQuietly(dataset, files.write(freshBase())));
    const GridGeometry &grid = *dataset.getGrid();
    QCOMPARE(grid.isFlipped(), yFastest);
    QCOMPARE(grid.getWidth(), width);
    QCOMPARE(grid.getHeight(), height);
    QCOMPARE(grid.getIndex(1, 2), node);
    QCOMPARE(grid.getColumn(node), 1);
    QCOMPARE(grid.getRow(node), 2);
    QCOMPARE(grid.getLeftNeighbour(node), leftNeighbour);
    QCOMPARE(grid.getLowerNeighbour(node), lowerNeighbour);
    QCOMPARE(grid.getLeftNeighbour(nodeInFirstColumn), -1);
    QCOMPARE(grid.getLowerNeighbour(nodeInFirstRow), -1);
    // An index of -1 gives -1 again, so a caller may follow neighbours step by step without
    // testing in between.
    QCOMPARE(grid.getLeftNeighbour(-1), -1);
    QCOMPARE(grid.getLowerNeighbour(-1), -1);
}

void TestDataset::findNodeMatchesLinearScan_data()
{
    QTest::addColumn<std::vector<float>>("xs");
    QTest::addColumn<std::vector<float>>("ys");
    QTest::addColumn<bool>("yFastest");

    // The ties sit inside the x axis and at both ends of the y axis, so the search must settle on
    // the same one of several equal coordinates as the scan does, also at the borders.
    const std::vector<float> tiedXs{-1, 0, 0, 0.5f, 2};
    const std::vector<float> tiedYs{-2, -2, 0, 1, 1.5f, 1.5f};
    QTest::newRow("ties, x fastest") << tiedXs << tiedYs << false;
    QTest::newRow("ties, y fastest") << tiedXs << tiedYs << true;
    QTest::newRow("wide, x fastest") << std::vector<float>{0, 0.1f, 0.3f, 0.7f, 1.5f, 3.1f, 6.3f, 6.3f, 7}
                                     << std::vector<float>{-5, 5} << false;
    QTest::newRow("one row") << std::vector<float>{1, 2, 2, 4} << std::vector<float>{3} << false;
    QTest::newRow("one column") << std::vector<float>{3} << std::vector<float>{1, 2, 2, 4} << true;
    QTest::newRow("single node") << std::vector<float>{3} << std::vector<float>{4} << false;
    // Enough columns for many halving steps of the search, in runs of equal coordinates.
    std::vector<float> longXs;
    for (int k = 0; k < 300; ++k)
        longXs.push_back(float(k / 3) * 0.25f);
    QTest::newRow("long, ties") << longXs << std::vector<float>{0, 1} << false;
}

void TestDataset::findNodeMatchesLinearScan()
{
    QFETCH(std::vector<float>, xs);
    QFETCH(std::vector<float>, ys);
    QFETCH(bool, yFastest);

    const DatasetFiles files = DatasetFiles::rectilinear(xs, ys, yFastest);
    Dataset dataset;
    QVERIFY(loadQuietly(dataset, files.write(freshBase())));
    const GridGeometry &grid = *dataset.getGrid();
    // A single row or column has no distinguishable storage order, so such a grid counts as not
    // flipped even when it was written with y fastest.
    QCOMPARE(grid.isFlipped(), yFastest && files.dimX > 1 && files.dimY > 1);

    // Every node coordinate, the floats right beside it, the midpoints, and
    // positions before, past and off the grid.
    auto probes = [](const std::vector<float> &coordinates) {
        std::vector<float> values{-infinity, infinity, notANumber, coordinates.front() - 1.0f, coordinates.back() + 1.0f};
        for (size_t k = 0; k < coordinates.size(); ++k) {
            const float c = coordinates[k];
            values.insert(values.end(), {c, std::nextafter(c, -infinity), std::nextafter(c, infinity)});
            if (k + 1 < coordinates.size())
                values.push_back(0.5f * (c + coordinates[k + 1]));
        }
        return values;
    };
    int checked = 0;
    for (float x : probes(xs)) {
        for (float y : probes(ys)) {
            const Vector3 p = at(x, y);
            const int found = grid.findNode(p);
            // findNodeLinear is the reference. Both have to agree on infinite and NaN positions
            // too, and the next line demands a valid node even there.
            QVERIFY2(found == grid.findNodeLinear(p), qPrintable(QString("at (%1, %2)").arg(x).arg(y)));
            QVERIFY(found >= 0 && found < grid.getNodeCount());
            ++checked;
        }
    }
    // Guards against probe loops that run empty. The smallest case, a single node, already makes 8
    // * 8 = 64 checks.
    QVERIFY(checked > 30);
}

void TestDataset::findNodeClampsBeyondTheGrid()
{
    DatasetFiles files = DatasetFiles::uniform(4, 3);
    // Columns 1 and 2 share x = 1. The expected answers show the rule: the first column whose x is
    // not less than the position, and the last one when there is none, so 1.5 goes to column 3 and
    // 9 does too.
    files.xs = {0, 1, 1, 3};
    Dataset dataset;
    QVERIFY(loadQuietly(dataset, files.write(freshBase())));
    const GridGeometry &grid = *dataset.getGrid();

    QCOMPARE(grid.findNode(at(0.5f, 1.5f)), grid.getIndex(1, 2));
    QCOMPARE(grid.findNode(at(1.0f, 1.0f)), grid.getIndex(1, 1));   // first of two equal columns
    QCOMPARE(grid.findNode(at(1.5f, 0.0f)), grid.getIndex(3, 0));
    QCOMPARE(grid.findNode(at(9.0f, 0.5f)), grid.getIndex(3, 1));   // past the last column
    QCOMPARE(grid.findNode(at(2.0f, 9.0f)), grid.getIndex(3, 2));   // past the last row
    QCOMPARE(grid.findNode(at(-9.0f, -9.0f)), grid.getIndex(0, 0));
}

void TestDataset::cellWeights_data()
{
    QTest::addColumn<bool>("yFastest");
    QTest::addColumn<Vector3>("position");
    // When this is false the two lists below stay empty, because the test returns before it reads
    // them.
    QTest::addColumn<bool>("inside");
    // corners as node (i, j) pairs; weights in corner order
    QTest::addColumn<std::vector<int>>("corners");
    QTest::addColumn<std::vector<float>>("weights");

    // The corners are named by column and row, so the same expectations hold for both storage
    // orders. Their order is upper right, upper left, lower left, lower right.
    for (bool yFastest : {false, true}) {
        const QByteArray order = yFastest ? ", y fastest" : ", x fastest";
        // Bilinear: a quarter of the way along x, half way up.
        QTest::newRow("inside a cell" + order)
            << yFastest << at(0.25f, 0.5f) << true << std::vector<int>{1, 1, 0, 1, 0, 0, 1, 0}
            << std::vector<float>{0.125f, 0.375f, 0.375f, 0.125f};
        // A node takes its own value, whole.
        QTest::newRow("on an inner node" + order)
            << yFastest << at(1.0f, 1.0f) << true << std::vector<int>{1, 1, 0, 1, 0, 0, 1, 0}
            << std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f};
        QTest::newRow("upper right corner" + order)
            << yFastest << at(2.0f, 2.0f) << true << std::vector<int>{2, 2, 1, 2, 1, 1, 2, 1}
            << std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f};
        // The last column belongs to the cell on its left, so s is 1 and both left corners drop
        // out; y halfway between rows 1 and 2 shares the weight between the right corners.
        QTest::newRow("right boundary" + order)
            << yFastest << at(2.0f, 1.5f) << true << std::vector<int>{2, 2, 1, 2, 1, 1, 2, 1}
            << std::vector<float>{0.5f, 0.0f, 0.0f, 0.5f};
        // The first column and row take the cell to their right and above.
        QTest::newRow("left boundary" + order)
            << yFastest << at(0.0f, 1.5f) << true << std::vector<int>{1, 2, 0, 2, 0, 1, 1, 1}
            << std::vector<float>{0.0f, 0.5f, 0.5f, 0.0f};
        QTest::newRow("lower boundary" + order)
            << yFastest << at(1.5f, 0.0f) << true << std::vector<int>{2, 1, 1, 1, 1, 0, 2, 0}
            << std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f};
        QTest::newRow("lower left corner" + order)
            << yFastest << at(0.0f, 0.0f) << true << std::vector<int>{1, 1, 0, 1, 0, 0, 1, 0}
            << std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f};
        // The next float above 2 is already outside: the bounds are inclusive but have no
        // tolerance.
        QTest::newRow("a hair right" + order)
            << yFastest << at(std::nextafter(2.0f, 3.0f), 1.0f) << false << std::vector<int>{} << std::vector<float>{};
        QTest::newRow("a hair above" + order)
            << yFastest << at(1.0f, std::nextafter(2.0f, 3.0f)) << false << std::vector<int>{} << std::vector<float>{};
        QTest::newRow("a hair left" + order)
            << yFastest << at(std::nextafter(0.0f, -1.0f), 1.0f) << false << std::vector<int>{} << std::vector<float>{};
        // NaN must count as outside. Comparisons with it are false, so a test of the form "not
        // less and not greater" would let it in.
        QTest::newRow("not a number" + order) << yFastest << at(notANumber, 1.0f) << false << std::vector<int>{}
                                              << std::vector<float>{};
    }
}

void TestDataset::cellWeights()
{
    QFETCH(bool, yFastest);
    QFETCH(Vector3, position);
    QFETCH(bool, inside);
    QFETCH(std::vector<int>, corners);
    QFETCH(std::vector<float>, weights);

    Dataset dataset;
    QVERIFY(loadQuietly(dataset, writeUnitGrid(yFastest)));
    const GridGeometry &grid = *dataset.getGrid();
    QCOMPARE(grid.isFlipped(), yFastest);

    QCOMPARE(grid.contains(position), inside);
    if (!inside) {
        // Sampling outside is not an error for the caller: it yields 0 and writes one line to the
        // error stream. The capture both hides that line and makes it comparable.
        ConsoleCapture console;
        QCOMPARE(dataset.getChannel(3)->sample(position), 0.0f);
        QCOMPARE(console.err(), std::string("Outside of the dataset\n"));
        return;
    }
    // The value -7 is neither a valid node index nor a valid weight, so an entry that
    // weighBilinear leaves unwritten fails the comparison.
    int found[4] = {-7, -7, -7, -7};
    float foundWeights[4] = {-7, -7, -7, -7};
    SampleCell::weighBilinear(grid, position, found, foundWeights);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(found[k], grid.getIndex(corners[size_t(2 * k)], corners[size_t(2 * k + 1)]));
        // Exact: the fractions are quarters and halves.
        QVERIFY2(foundWeights[k] == weights[size_t(k)], qPrintable(QString("corner %1: %2").arg(k).arg(foundWeights[k])));
    }
}

// Nodes that leave their column and row lines: the cells are quadrilaterals,
// weighed by the bilinear coordinates of the point in them. A field linear in
// x and y is bilinear in those coordinates too, so it comes back exactly (to
// rounding) everywhere in a cell, and every node reads its own value.
void TestDataset::bentCellsKeepLinearFields()
{
    DatasetFiles files = DatasetFiles::uniform(5, 4);
    files.scalarChannels = 1;
    // This writes a regular grid and data file first. Both are overwritten below with the bent
    // positions, and the header is taken over from the same object so that the sizes agree.
    const QString gridPath = files.write(freshBase());
    // Inner nodes moved by up to a fifth of a cell; the first row and column stay.
    const auto moved = [](int i, int j) {
        // Node (1, 1) moves to (1.2, 0.85), for example. The last row and column stay in place as
        // well, so the outline of the grid remains a rectangle.
        const bool inner = i > 0 && j > 0 && i < 4 && j < 3;
        return inner ? Vector3(float(i) + 0.2f * float((i + j) % 3 - 1), float(j) - 0.15f * float(i % 2), 0.0f)
                     : Vector3(float(i), float(j), 0.0f);
    };
    const auto linear = [](const Vector3 &p) { return 3.0f * p.x - 2.0f * p.y + 0.5f; };
    {
        std::string grid = files.header();
        std::string data;
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 5; ++i) {
                const Vector3 p = moved(i, j);
                const float record[4] = {0.0f, 0.0f, 0.0f, linear(p)};
                // Copies 12 bytes beginning at x, which relies on x, y and z being three
                // consecutive floats in Vector3. The loops have i inside, which matches an
                // x-fastest file.
                grid.append(reinterpret_cast<const char *>(&p.x), 12);
                data.append(reinterpret_cast<const char *>(record), 16);
            }
        }
        QVERIFY(writeBytes(gridPath, grid));
        QVERIFY(writeBytes(QString(gridPath).replace(".gri", ".00000.dat"), data));
    }
    Dataset dataset;
    QVERIFY(loadQuietly(dataset, gridPath));
    const GridGeometry &grid = *dataset.getGrid();
    // Makes sure the grid really took the path for bent cells; on plain axes the rest of the test
    // would prove nothing about them.
    QVERIFY(!grid.isRectilinear());
    const DataChannel &channel = *dataset.getChannel(3);
    ConsoleCapture console;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 5; ++i) {
            const Vector3 node = moved(i, j);
            // At a node one weight should be 1 and the others 0, so the stored value has to come
            // back whichever of the neighbouring cells is used.
            QCOMPARE(channel.sample(node), linear(node));
        }
    }
    // Points across each cell (which the search of the first row and column finds).
    int checked = 0;
    for (int j = 1; j < 4; ++j) {
        for (int i = 1; i < 5; ++i) {
            for (const QPointF &st : {QPointF(0.5, 0.5), QPointF(0.2, 0.7), QPointF(0.9, 0.1)}) {
                const float s = float(st.x());
                const float t = float(st.y());
                // Builds the point from its cell coordinates: (0.5, 0.5) takes a quarter of each
                // corner, and (0.9, 0.1) lies close to the lower right one. The cell (i, j) is
                // named by its upper right corner.
                const Vector3 p = moved(i - 1, j - 1) * ((1 - s) * (1 - t)) + moved(i, j - 1) * (s * (1 - t))
                                + moved(i - 1, j) * ((1 - s) * t) + moved(i, j) * (s * t);
                const int found = grid.findNode(p);
                // In a bent grid a point near the edge of its cell may be assigned to a
                // neighbouring cell by the search. Such points are left out, since the formula
                // above speaks about cell (i, j).
                if (SampleCell::cornerIndex(grid.getColumn(found), true) != i
                    || SampleCell::cornerIndex(grid.getRow(found), true) != j)
                    continue;
                QVERIFY2(std::fabs(channel.sample(p) - linear(p)) < 1e-5f,
                         qPrintable(QString("cell %1,%2 at %3,%4: %5, not %6").arg(i).arg(j).arg(p.x).arg(p.y)
                                        .arg(channel.sample(p)).arg(linear(p))));
                ++checked;
            }
        }
    }
    // Twelve cells with three points make 36 candidates. Requiring 24 keeps the skip above from
    // emptying the test unnoticed.
    QVERIFY2(checked >= 24, qPrintable(QString::number(checked)));
    QCOMPARE(console.err(), std::string());
}

void TestDataset::samplesAndNormalisedPositions_data()
{
    QTest::addColumn<bool>("yFastest");
    QTest::newRow("x fastest") << false;
    QTest::newRow("y fastest") << true;
}

void TestDataset::samplesAndNormalisedPositions()
{
    QFETCH(bool, yFastest);
    DatasetFiles files = DatasetFiles::uniform(3, 3);
    files.xs = {-1, 0, 1};
    files.ys = {10, 11, 12};
    files.yFastest = yFastest;
    files.scalarChannels = 1;
    files.record = [](int i, int j) { return std::vector<float>{0, 0, 0, 10.0f * i + j}; };
    Dataset dataset;
    QVERIFY(loadQuietly(dataset, files.write(freshBase())));
    const GridGeometry &grid = *dataset.getGrid();
    const DataChannel &channel = *dataset.getChannel(3);
    // Compares addresses: the channel refers to the grid inside the dataset and does not hold a
    // copy, so it must not be used after the dataset is gone.
    QCOMPARE(channel.getGrid(), &grid);

    // The values 10 i + j are linear in x and y, which bilinear sampling
    // gives back exactly: 10 (x + 1) + (y - 10), on the borders as inside.
    const float expected = 10.0f * 0.25f + 0.5f;
    ConsoleCapture console;
    QCOMPARE(channel.sample(at(-0.75f, 10.5f)), expected);
    QCOMPARE(channel.sampleNormalised(0.125f, 0.25f), expected);
    QCOMPARE(channel.sampleNormalised(Vector3(0.125f, 0.25f, 0.0f)), expected);
    QCOMPARE(channel.sample(at(-1.0f, 11.0f)), 1.0f);     // left border: node (0, 1)
    QCOMPARE(channel.sample(at(0.5f, 10.0f)), 15.0f);     // bottom border, between 10 and 20
    QCOMPARE(channel.sample(at(1.0f, 12.0f)), 22.0f);     // the last node
    QCOMPARE(console.err(), std::string());
    {
        // A second capture inside the first collects the two expected complaints separately. x =
        // 1.5 is past the right border, and the normalised y of -0.1 maps to 9.8, below the lowest
        // row.
        ConsoleCapture outside;
        QCOMPARE(channel.sample(at(1.5f, 11.0f)), 0.0f);
        QCOMPARE(channel.sampleNormalised(0.5f, -0.1f), 0.0f);
        QCOMPARE(outside.err(), std::string("Outside of the dataset\nOutside of the dataset\n"));
        QCOMPARE(outside.out(), std::string());
    }

    // Both axes have extent 2, so x becomes (0.5 + 1) / 2 and y (11.5 - 10) / 2, each 0.75. The z
    // component passes through unchanged in both directions.
    const Vector3 normalised = grid.normalisePosition(Vector3(0.5f, 11.5f, 2.0f));
    QCOMPARE(normalised.x, 0.75f);
    QCOMPARE(normalised.y, 0.75f);
    QCOMPARE(normalised.z, 2.0f);
    const Vector3 world = grid.denormalisePosition(normalised);
    QCOMPARE(world.x, 0.5f);
    QCOMPARE(world.y, 11.5f);
    QCOMPARE(world.z, 2.0f);
    QCOMPARE(grid.denormalisePosition(Vector3(1, 1, 0)).x, grid.getMax().x);
}

void TestDataset::samplingAllocatesNothing()
{
    Dataset dataset;
    QVERIFY(loadQuietly(dataset, writeUnitGrid(false)));
    const DataChannel &channel = *dataset.getChannel(3);
    int corners[4];
    float weights[4];
    float total = 0.0f;
    // Reset after loading and before the loop, so that the allocations made by reading the files
    // are not counted. Nothing inside the loop may allocate, which is why no test macro stands
    // there.
    AllocationProbe::reset();
    for (int k = 0; k <= 100; ++k) {
        total += channel.sampleNormalised(0.01f * k, 1.0f - 0.01f * k);
        SampleCell::weighBilinear(*dataset.getGrid(), at(0.02f * k, 0.5f), corners, weights);
        // Adding the results up makes use of each call, and the sum is checked at the end so that
        // the work cannot be left out as unused.
        total += weights[0];
        total += float(dataset.getGrid()->findNode(at(0.02f * k, 0.02f * k)));
    }
    QCOMPARE(AllocationProbe::count(), size_t(0));
    QVERIFY(total > 0.0f);
}

void TestDataset::oneRowOneColumnAndRepeatedCoordinates_data()
{
    QTest::addColumn<std::vector<float>>("xs");
    QTest::addColumn<std::vector<float>>("ys");
    QTest::newRow("one row") << std::vector<float>{0, 1, 2, 3} << std::vector<float>{5};
    QTest::newRow("one column") << std::vector<float>{5} << std::vector<float>{0, 1, 2, 3};
    // Both rows lie at y = 2 and two columns at x = 0, so each node shares its place with at least
    // one other and some cells have no area.
    QTest::newRow("repeated coordinates") << std::vector<float>{0, 0, 1} << std::vector<float>{2, 2};
    QTest::newRow("one node") << std::vector<float>{7} << std::vector<float>{7};
}

void TestDataset::oneRowOneColumnAndRepeatedCoordinates()
{
    QFETCH(std::vector<float>, xs);
    QFETCH(std::vector<float>, ys);
    {
        DatasetFiles files;
        // The sizes are set by hand to match the vectors, so one code path covers rows, columns
        // and the single node.
        files.dimX = int(xs.size());
        files.dimY = int(ys.size());
        files.xs = xs;
        files.ys = ys;
        files.scalarChannels = 1;
        files.record = [](int i, int j) { return std::vector<float>{1, 1, 0, 1.0f + i + j}; };
        Dataset dataset;
        QVERIFY(loadQuietly(dataset, files.write(freshBase())));
        const GridGeometry &grid = *dataset.getGrid();
        const DataChannel &channel = *dataset.getChannel(3);

        // A flat axis normalises to 0 instead of dividing by its zero extent.
        const Vector3 normalised = grid.normalisePosition(grid.getMax());
        // For the single row the extent is 3 along x and 0 along y, so its far corner normalises
        // to (1, 0).
        QCOMPARE(normalised.x, grid.getExtent().x > 0 ? 1.0f : 0.0f);
        QCOMPARE(normalised.y, grid.getExtent().y > 0 ? 1.0f : 0.0f);

        ConsoleCapture console;
        for (int n = 0; n < grid.getNodeCount(); ++n) {
            const Vector3 node = grid.getPosition(n);
            QVERIFY(grid.contains(node));
            int corners[4];
            float weights[4];
            SampleCell::weighBilinear(grid, node, corners, weights);
            float sum = 0.0f;
            // The weights must be valid even where a cell has zero width or height: finite,
            // between 0 and 1, and with the sum 1. A division by that width would show up as NaN
            // or infinity here.
            for (int k = 0; k < 4; ++k) {
                QVERIFY(corners[k] >= 0 && corners[k] < grid.getNodeCount());
                QVERIFY(std::isfinite(weights[k]) && weights[k] >= 0.0f && weights[k] <= 1.0f);
                sum += weights[k];
            }
            QCOMPARE(sum, 1.0f);
            // A node that no other shares reads its own value.
            bool shared = false;
            // Where several nodes share a place there is no single right value, so just the
            // finiteness of the sample is required for them.
            for (int other = 0; other < grid.getNodeCount(); ++other)
                shared = shared || (other != n && grid.getPosition(other).x == node.x && grid.getPosition(other).y == node.y);
            if (!shared)
                QCOMPARE(channel.sample(node), channel.getValue(n));
            QVERIFY(std::isfinite(channel.sample(node)));
            QVERIFY(std::isfinite(channel.sampleNormalised(0.5f, 0.5f)));
        }
        QCOMPARE(console.err(), std::string());
    }
}

void TestDataset::rangeOnlyWidens()
{
    Dataset dataset;
    QVERIFY(loadQuietly(dataset, writeUnitGrid(false)));
    ConsoleCapture console;
    const int slot = dataset.createChannel();
    // Three velocity components and one scalar occupy slots 0 to 3, so the new channel gets the
    // first free slot, 4.
    QCOMPARE(slot, 4);
    DataChannel &channel = *dataset.getChannel(slot);
    // The empty range is inverted on purpose: any first value is below +infinity and above
    // -infinity, so it sets both ends without a special case.
    QCOMPARE(channel.getMin(), infinity);
    QCOMPARE(channel.getMax(), -infinity);
    QCOMPARE(channel.normalise(1.0f), 0.0f);   // nothing stored yet: no range

    for (int n = 0; n < 9; ++n)
        channel.setValue(n, 2.0f);
    // Maximum and minimum are both 2 here, so the plain formula would divide 0 by 0; the answer is
    // 0 instead.
    QCOMPARE(channel.normalise(2.0f), 0.0f);   // one repeated value: no range
    QVERIFY(std::isnan(channel.normalise(std::numeric_limits<float>::quiet_NaN())));   // missing stays missing

    channel.setValue(4, 6.0f);
    channel.setValue(5, -2.0f);
    QCOMPARE(channel.getMax(), 6.0f);
    QCOMPARE(channel.getMin(), -2.0f);
    QCOMPARE(channel.normalise(-2.0f), 0.0f);
    QCOMPARE(channel.normalise(6.0f), 1.0f);
    // With the range from -2 to 6 the value 0 lies at 2 / 8 = 0.25.
    QCOMPARE(channel.normalise(0.0f), 0.25f);

    // The extremes 6 and -2 are no longer stored anywhere after these two calls, yet the range
    // keeps them. The range therefore bounds the values but need not be reached by one.
    channel.setValue(4, 1.0f);   // overwrites the maximum
    channel.setValue(5, 1.0f);   // and the minimum
    QCOMPARE(channel.getValue(4), 1.0f);
    QCOMPARE(channel.getMax(), 6.0f);
    QCOMPARE(channel.getMin(), -2.0f);
    channel.setValue(0, 7.5f);
    QCOMPARE(channel.getMax(), 7.5f);

    // Nine values for the nine nodes, with the extremes in the middle. Node 1 must read back the
    // second entry, -9, while the range grows from -2 ... 7.5 to -100 ... 100.
    std::vector<float> buffer{9, -9, 3, 100, -100, 3, 100, -100, 3};
    channel.copyFrom(buffer.data(), 1, 0);   // copyFrom also only widens
    QCOMPARE(channel.getMax(), 100.0f);
    QCOMPARE(channel.getMin(), -100.0f);
    QCOMPARE(channel.getValue(1), -9.0f);
    const std::string out = console.out();
    const std::string range = "Maximum value in channel: 100\nMinimum value in channel: -100\n";
    QVERIFY(out.size() > range.size());
    // Only the end of the output is compared, because the message about creating the channel was
    // captured before it.
    QCOMPARE(out.substr(out.size() - range.size()), range);
}

void TestDataset::derivedChannels()
{
    DatasetFiles files = DatasetFiles::uniform(3, 2);
    files.xs = {0.5f, 1.5f, 4};
    files.ys = {-1, 1};
    files.record = [](int i, int j) {
        // The velocity (3, 4, 12) has whole-number lengths: 5 in the plane and 13 with the third
        // component. The other nodes have shorter vectors, so 13 is also the maximum.
        if (i == 1 && j == 1)
            return std::vector<float>{3, 4, 12};
        return std::vector<float>{float(i), -float(j), 0.5f};
    };
    Dataset dataset;
    QVERIFY(loadQuietly(dataset, files.write(freshBase())));
    const GridGeometry &grid = *dataset.getGrid();
    const int node = grid.getIndex(1, 1);

    ConsoleCapture console;
    // A third source of -1 means there is none, so this is the length in the plane. The call
    // returns the slot of the new channel, or -1 when it refuses.
    const int planar = dataset.createMagnitudeChannel(0, 1, -1);
    const int full = dataset.createMagnitudeChannel(0, 1, 2);
    QCOMPARE(planar, 3);
    QCOMPARE(full, 4);
    QCOMPARE(console.out(), std::string("Creating channel at 3 ... ok\nCreating channel at 4 ... ok\n"));
    QCOMPARE(dataset.getChannel(planar)->getValue(node), 5.0f);
    QCOMPARE(dataset.getChannel(full)->getValue(node), 13.0f);
    QCOMPARE(dataset.getChannel(full)->getMax(), 13.0f);
    QCOMPARE(dataset.getChannel(planar)->getValue(grid.getIndex(0, 0)), 0.0f);
    QCOMPARE(dataset.getChannel(planar)->getMin(), 0.0f);
    // The node (2, 1) holds (2, -1, 0.5), so the squares are 4, 1 and 0.25; the sign of y must not
    // matter.
    QCOMPARE(dataset.getChannel(full)->getValue(grid.getIndex(2, 1)), std::sqrt(4.0f + 1.0f + 0.25f));
    // Derived channels occupy slots but do not add to this number, which stays at what the file
    // provided.
    QCOMPARE(dataset.getNumChannels(), 3);

    ConsoleCapture positions;
    const int xs = dataset.createPositionChannel(0);
    const int ys = dataset.createPositionChannel(1);
    // Position channels report their range when filled, whereas the magnitude channels above print
    // the creation line alone.
    QCOMPARE(positions.out(), std::string("Creating channel at 5 ... ok\nMaximum value in channel: 4\n"
                                          "Minimum value in channel: 0.5\n"
                                          "Creating channel at 6 ... ok\nMaximum value in channel: 1\n"
                                          "Minimum value in channel: -1\n"));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            QCOMPARE(dataset.getChannel(xs)->getValue(grid.getIndex(i, j)), files.xs[size_t(i)]);
            QCOMPARE(dataset.getChannel(ys)->getValue(grid.getIndex(i, j)), files.ys[size_t(j)]);
        }
    }

    // Sources that hold no channel and unknown components create nothing.
    ConsoleCapture refused;
    // Slot 9 is empty and 16 lies past the slots in use. Refusal has to happen before a slot is
    // taken: nothing is written to the output, and slot 7, the next free one, is still empty
    // afterwards.
    QCOMPARE(dataset.createMagnitudeChannel(0, 9, -1), -1);
    QCOMPARE(dataset.createMagnitudeChannel(0, 1, 16), -1);
    QCOMPARE(dataset.createPositionChannel(3), -1);
    QCOMPARE(refused.out(), std::string());
    QVERIFY(refused.err().find("+ ") == 0);
    QCOMPARE(dataset.getChannel(7), nullptr);
}

void TestDataset::slotTable()
{
    Dataset dataset;
    QVERIFY(loadQuietly(dataset, writeUnitGrid(false)));   // slots 0 .. 3
    {
        // Slots are never used up: past sixteen they go on.
        ConsoleCapture console;
        // Sixteen new channels fill slots 4 to 19, the magnitude channel follows at 20, and the
        // slot count is one more than the highest index.
        for (int expected = 4; expected < 20; ++expected)
            QCOMPARE(dataset.createChannel(), expected);
        QCOMPARE(dataset.createMagnitudeChannel(0, 1, 2), 20);
        QCOMPARE(console.err(), std::string());
        QCOMPARE(dataset.getSlotCount(), 21);
    }
    {
        ConsoleCapture console;
        // The second deletion of slot 5 must find it empty and say so. The indices -1 and 21 lie
        // just outside the table on either side and get the same message.
        dataset.deleteChannel(5);
        dataset.deleteChannel(5);
        dataset.deleteChannel(-1);
        dataset.deleteChannel(21);
        QCOMPARE(console.out(), std::string("Deleting channel at 5 ... ok\n"
                                            "Tried to delete a non-existing channel at 5.\n"
                                            "Tried to delete a non-existing channel at -1.\n"
                                            "Tried to delete a non-existing channel at 21.\n"));
        QCOMPARE(dataset.getChannel(5), nullptr);
        QCOMPARE(dataset.getChannel(-1), nullptr);
        QCOMPARE(dataset.getChannel(21), nullptr);
        // The freed slot is used again before the table grows. Node 8 is the last one of the 3 x 3
        // grid, so its y is 2.
        QCOMPARE(dataset.createPositionChannel(1), 5);
        QCOMPARE(dataset.getChannel(5)->getValue(8), 2.0f);
    }

    // Destruction deletes the occupied slots in order.
    auto small = std::make_unique<Dataset>();
    {
        ConsoleCapture console;
        for (int k = 0; k < 4; ++k)
            small->createChannel();
        QCOMPARE(small->getChannel(0)->sample(at(0.0f, 0.0f)), 0.0f);   // no grid loaded: no node to read
        QCOMPARE(small->getGrid()->findNode(at(0.0f, 0.0f)), -1);
        small->deleteChannel(1);
        // Slot 1 is already empty, so the destructor passes over it without a message and deletes
        // 0, 2 and 3.
        small.reset();
        QCOMPARE(console.out(), std::string("Creating channel at 0 ... ok\nCreating channel at 1 ... ok\n"
                                            "Creating channel at 2 ... ok\nCreating channel at 3 ... ok\n"
                                            "Deleting channel at 1 ... ok\n"
                                            "Deleting channel at 0 ... ok\nDeleting channel at 2 ... ok\n"
                                            "Deleting channel at 3 ... ok\n"));
        QCOMPARE(console.err(), std::string("Outside of the dataset\n"));
    }
}

void TestDataset::successfulLoadConsole()
{
    DatasetFiles files = DatasetFiles::uniform(3, 2);
    files.scalarChannels = 1;
    files.record = [](int i, int j) { return std::vector<float>{float(i), float(j), 0.5f, 10.0f * i + j}; };
    const QString path = files.write(freshBase());
    const std::string gridPath = local(path);

    auto dataset = std::make_unique<Dataset>();
    ConsoleCapture console;
    QVERIFY(DatasetLoader::load(*dataset, gridPath, false));
    // Destroyed before the comparison, because the expected text ends with the lines of the
    // destructor.
    dataset.reset();
    QCOMPARE(console.err(), std::string());
    // The complete output is fixed, including its order. The ranges follow from the record: the
    // scalar reaches 10 * 2 + 1 = 21, and the third component is 0.5 throughout, so its two ends
    // are equal.
    QCOMPARE(console.out(), "- Loading grid file '" + gridPath + "' ... \n"
                            "Dimensions: 3 x 2 x 1\n"
                            "X Boundaries: 0 ... 2\n"
                            "Y Boundaries: 0 ... 1\n"
                            "Channels: 1\n"
                            "Timesteps: 1\n"
                            "Creating channel at 0 ... ok\n"
                            "Maximum value in channel: 2\n"
                            "Minimum value in channel: 0\n"
                            "Creating channel at 1 ... ok\n"
                            "Maximum value in channel: 1\n"
                            "Minimum value in channel: 0\n"
                            "Creating channel at 2 ... ok\n"
                            "Maximum value in channel: 0.5\n"
                            "Minimum value in channel: 0.5\n"
                            "Creating channel at 3 ... ok\n"
                            "Maximum value in channel: 21\n"
                            "Minimum value in channel: 0\n"
                            "Deleting channel at 0 ... ok\n"
                            "Deleting channel at 1 ... ok\n"
                            "Deleting channel at 2 ... ok\n"
                            "Deleting channel at 3 ... ok\n");
}

void TestDataset::loadsWholeFiles_data()
{
    QTest::addColumn<QByteArray>("grid");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("timesteps");

    // The grid has 6 nodes, so a data file needs 6 floats per channel: 24 for four channels, 18
    // for three, 96 for sixteen and 30 for five.
    const std::vector<float> records = nodeRecords({0, 1, 2}, {0, 1});
    QTest::newRow("exact size") << gridBytes("SN4DB 3 2 1 1 1 0.5", records) << floatBytes(24) << 4 << 1;
    // Bytes past the promised data are ignored. The header's 7 timesteps are reported as they
    // stand, although the data file holds a single step.
    QTest::newRow("extra bytes after the data")
        << gridBytes("SN4DB 3 2 1 1 7 0.5", records) << floatBytes(24) + "trailing" << 4 << 7;
    // Numbers absent from the header count as 0, which leaves the three velocity components and no
    // timesteps.
    QTest::newRow("header without channel counts") << gridBytes("SN4DB 3 2 1", records) << floatBytes(18) << 3 << 0;
    QTest::newRow("thirteen scalar channels fill every slot")
        << gridBytes("SN4DB 3 2 1 13 1 0.5", records) << floatBytes(96) << 16 << 1;
    QByteArray zeroInHeader = gridBytes("SN4DB 3 2 1 2 4 0.5", records);
    // Byte 19 is the first blank after the header text. The numbers before it must still be read,
    // and the records still start at byte 40.
    zeroInHeader[19] = '\0';
    QTest::newRow("zero byte inside the header block") << zeroInHeader << floatBytes(30) << 5 << 4;
}

void TestDataset::loadsWholeFiles()
{
    QFETCH(QByteArray, grid);
    QFETCH(QByteArray, data);
    QFETCH(int, channels);
    QFETCH(int, timesteps);

    const QString base = freshBase();
    QVERIFY(writeBytes(base + ".gri", grid.toStdString()));
    QVERIFY(writeBytes(base + ".00000.dat", data.toStdString()));
    Dataset dataset;
    QVERIFY(loadQuietly(dataset, base + ".gri"));
    QCOMPARE(dataset.getNumChannels(), channels);
    QCOMPARE(dataset.getTimesteps(), timesteps);
    // Checks both sides: the first slots are occupied and the remaining ones up to sixteen are
    // empty.
    for (int k = 0; k < 16; ++k)
        QCOMPARE(dataset.getChannel(k) != nullptr, k < channels);
    // Float f of the data file is 0.5 f; channel k of node n is float k + channels n.
    for (int n = 0; n < 6; ++n) {
        for (int k = 0; k < channels; ++k)
            QCOMPARE(dataset.getChannel(k)->getValue(n), 0.5f * float(k + channels * n));
    }
}

void TestDataset::refusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("grid");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("out");     // <grid> and <data> stand for the two paths
    QTest::addColumn<QString>("err");
    // Upper bound in bytes for the largest single allocation during the load. It shows that sizes
    // claimed by a header are checked before memory is taken for them.
    QTest::addColumn<int>("largestAllocation");

    const std::vector<float> records = nodeRecords({0, 1, 2}, {0, 1});
    const QByteArray data = floatBytes(18);
    const QString loading = "- Loading grid file '<grid>' ... \n";
    const QString loaded = loading + "Dimensions: 3 x 2 x 1\nX Boundaries: 0 ... 2\nY Boundaries: 0 ... 1\n";
    const QString badGrid = "+ Error reading grid file:<grid>: ";
    const int small = 4096;

    QTest::newRow("grid file missing") << missing << missing << loading << "+ Error loading grid file:<grid>\n\n"
                                       << small;
    QTest::newRow("empty grid file") << QByteArray("") << data << loading + "Dimensions: 0 x 0 x 0\n"
                                     << "Invalid Z dimension value.\n" << small;
    QTest::newRow("header without the word") << gridBytes("XXXXX 3 2 1 0 1 0.5", records) << data
                                             << loading + "Dimensions: 0 x 0 x 0\n" << "Invalid Z dimension value.\n"
                                             << small;
    // The file ends long before 40 bytes. The numbers that are there are still used, and the
    // absent third one reads as 0, which is not a valid z dimension.
    QTest::newRow("header cut short") << QByteArray("SN4DB 3 2") << data << loading + "Dimensions: 3 x 2 x 0\n"
                                      << "Invalid Z dimension value.\n" << small;
    QTest::newRow("z dimension 2") << gridBytes("SN4DB 3 2 2 0 1 0.5", records) << data
                                   << loading + "Dimensions: 3 x 2 x 2\n" << "Invalid Z dimension value.\n" << small;
    // A number that does not fit an int ends the parsing: the dimensions after it stay 0 as well,
    // although the text holds valid values for them.
    QTest::newRow("number beyond int") << gridBytes("SN4DB 99999999999 2 1 0 1 0", records) << data
                                       << loading + "Dimensions: 0 x 0 x 0\n" << "Invalid Z dimension value.\n"
                                       << small;
    QTest::newRow("zero width") << gridBytes("SN4DB 0 5 1 0 1 0.5", records) << data
                                << loading + "Dimensions: 0 x 5 x 1\n"
                                << badGrid + "the dimensions 0 x 5 are not positive.\n\n" << small;
    QTest::newRow("negative height") << gridBytes("SN4DB 4 -3 1 0 1 0.5", records) << data
                                     << loading + "Dimensions: 4 x -3 x 1\n"
                                     << badGrid + "the dimensions 4 x -3 are not positive.\n\n" << small;
    QTest::newRow("both negative") << gridBytes("SN4DB -3 -2 1 0 1 0.5", records) << data
                                   << loading + "Dimensions: -3 x -2 x 1\n"
                                   << badGrid + "the dimensions -3 x -2 are not positive.\n\n" << small;
    // The product is 2 to the power of 32, which becomes 0 in 32-bit arithmetic, so the check must
    // not multiply in int.
    QTest::newRow("node count overflows int")
        << gridBytes("SN4DB 65536 65536 1 0 1 0.5", records) << data << loading + "Dimensions: 65536 x 65536 x 1\n"
        << badGrid + "65536 x 65536 nodes are more than the 536870911 a grid may have (the node index limit).\n\n"
        << small;
    // The dimensions are allowed, but the file holds six records of the hundred million promised.
    // The small allocation bound rules out reserving about 1.2 GB before noticing that.
    QTest::newRow("node count beyond the file")
        << gridBytes("SN4DB 10000 10000 1 0 1 0.5", records) << data << loading + "Dimensions: 10000 x 10000 x 1\n"
        << "+ Error reading grid file.\n\n" << small;
    // Dropping three floats removes exactly the last node's record.
    QTest::newRow("one node record short")
        << gridBytes("SN4DB 3 2 1 0 1 0.5", std::vector<float>(records.begin(), records.end() - 3)) << data
        << loading + "Dimensions: 3 x 2 x 1\n" << "+ Error reading grid file.\n\n" << small;
    // The boundaries come from the first and last node, which is why X ends at 1 here although
    // column 1 lies at 2. They are printed before the order of the columns is checked.
    QTest::newRow("x shrinks") << gridBytes("SN4DB 3 2 1 0 1 0.5", nodeRecords({0, 2, 1}, {0, 1})) << data
                               << loading + "Dimensions: 3 x 2 x 1\nX Boundaries: 0 ... 1\nY Boundaries: 0 ... 1\n"
                               << badGrid + "x of column 2 is less than x of column 1; x must grow along the columns.\n\n"
                               << small;
    QTest::newRow("y shrinks") << gridBytes("SN4DB 3 3 1 0 1 0.5", nodeRecords({0, 1, 2}, {0, 2, 1})) << data
                               << loading + "Dimensions: 3 x 3 x 1\nX Boundaries: 0 ... 2\nY Boundaries: 0 ... 1\n"
                               << badGrid + "y of row 2 is less than y of row 1; y must grow along the rows.\n\n"
                               << small;
    // Node (1, 0) lifted: y changes along the first row, and x along the first
    // column of the other order.
    std::vector<float> lifted = records;
    // Float 4 is the y of node 1. Now neither the first three nodes share a y nor the first two
    // share an x, so both ways of reading the file fail.
    lifted[4] = 0.5f;
    QTest::newRow("first nodes fit neither storage order")
        << gridBytes("SN4DB 3 2 1 0 1 0.5", lifted) << data << loaded
        << badGrid + "the nodes fit neither storage order: y changes along the first 3 nodes (the first row when x "
                     "varies fastest) and x along the first 2 (the first column when y varies fastest).\n\n"
        << small;
    std::vector<float> broken = records;
    broken[3] = notANumber;   // x of node (1, 0)
    QTest::newRow("not a number in the first row")
        << gridBytes("SN4DB 3 2 1 0 1 0.5", broken) << data << loaded
        << badGrid + "node 1 of the first row has a coordinate that is not a finite number.\n\n" << small;
    broken = records;
    // Three nodes per row put node (0, 1) at index 3, so its y is float 3 * 3 + 1 = 10.
    broken[10] = infinity;   // y of node (0, 1)
    QTest::newRow("infinity in the first column")
        << gridBytes("SN4DB 3 2 1 0 1 0.5", broken) << data << loaded
        << badGrid + "node 1 of the first column has a coordinate that is not a finite number.\n\n" << small;
    broken = records;
    // Node 5 starts at float 15. Its NaN already appears in the printed boundary, because that
    // line comes before the check.
    broken[15] = notANumber;   // x of the last node
    QTest::newRow("not a number in the last node")
        << gridBytes("SN4DB 3 2 1 0 1 0.5", broken) << data
        << loading + "Dimensions: 3 x 2 x 1\nX Boundaries: 0 ... nan\nY Boundaries: 0 ... 1\n"
        << badGrid + "the last node has a coordinate that is not a finite number.\n\n" << small;
    QTest::newRow("negative channel count")
        << gridBytes("SN4DB 3 2 1 -1 1 0.5", records) << data << loaded + "Channels: -1\nTimesteps: 1\n"
        << badGrid + "-1 scalar channels do not fit the channel slots (0 to 13 fit).\n\n" << small;
    // Fourteen scalars and three velocity components would need 17 slots. The data file is long
    // enough for all of them, so the count itself must be the reason for the refusal.
    QTest::newRow("fourteen scalar channels")
        << gridBytes("SN4DB 3 2 1 14 1 0.5", records) << floatBytes(6 * 17) << loaded + "Channels: 14\nTimesteps: 1\n"
        << badGrid + "14 scalar channels do not fit the channel slots (0 to 13 fit).\n\n" << small;
    QTest::newRow("data file missing") << gridBytes("SN4DB 3 2 1 0 1 0.5", records) << missing
                                       << loaded + "Channels: 0\nTimesteps: 1\n" << "+ Error loading dat file:<data>\n\n"
                                       << small;
    // Six nodes with three components need 18 floats; the file has 17.
    QTest::newRow("data file one float short")
        << gridBytes("SN4DB 3 2 1 0 1 0.5", records) << floatBytes(17) << loaded + "Channels: 0\nTimesteps: 1\n"
        << "+ Error reading dat file:<data>\n\n" << small;
    QTest::newRow("empty data file") << gridBytes("SN4DB 3 2 1 2 1 0.5", records) << QByteArray("")
                                     << loaded + "Channels: 2\nTimesteps: 1\n" << "+ Error reading dat file:<data>\n\n"
                                     << small;
    // 100 x 100 nodes: the grid needs 120 000 bytes, the promised data 640 000.
    std::vector<float> xs;
    for (int k = 0; k < 100; ++k)
        xs.push_back(float(k));
    // The bound of 130000 leaves room for reading the grid but not for the data block, so the load
    // has to find out that the file is too short before it reserves the promised size.
    QTest::newRow("data far shorter than the header promises")
        << gridBytes("SN4DB 100 100 1 13 1 0.5", nodeRecords(xs, xs)) << floatBytes(10)
        << loading + "Dimensions: 100 x 100 x 1\nX Boundaries: 0 ... 99\nY Boundaries: 0 ... 99\n"
                     "Channels: 13\nTimesteps: 1\n"
        << "+ Error reading dat file:<data>\n\n" << 130000;
}

void TestDataset::refusesBrokenFiles()
{
    QFETCH(QByteArray, grid);
    QFETCH(QByteArray, data);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, largestAllocation);

    const QString base = freshBase();
    // The marker leaves the file out, while an empty array still creates an empty file; the two
    // cases must give different messages.
    if (grid != missing)
        QVERIFY(writeBytes(base + ".gri", grid.toStdString()));
    if (data != missing)
        QVERIFY(writeBytes(base + ".00000.dat", data.toStdString()));
    // Converted to bytes and back so that the expected text holds the path in the same form in
    // which the loader prints it.
    const QString gridPath = QString::fromStdString(local(base + ".gri"));
    const QString dataPath = QString::fromStdString(local(base + ".00000.dat"));

    Dataset dataset;
    ConsoleCapture console;
    // The probe is reset directly before the load and read directly after it, since the test's own
    // strings would otherwise count as well.
    AllocationProbe::reset();
    const bool loaded = DatasetLoader::load(dataset, local(base + ".gri"), false);
    const size_t largest = AllocationProbe::largest();
    console.stop();
    QVERIFY(!loaded);
    QCOMPARE(QString::fromStdString(console.out()), QString(out).replace("<grid>", gridPath));
    QCOMPARE(QString::fromStdString(console.err()), QString(err).replace("<grid>", gridPath).replace("<data>", dataPath));
    QVERIFY2(largest <= size_t(largestAllocation), qPrintable(QString::number(largest)));

    // Nothing is left behind.
    QCOMPARE(dataset.getNumChannels(), 0);
    QCOMPARE(dataset.getGrid()->getNodeCount(), 0);
    // A refused load must also give back the memory of a grid that had been read successfully
    // before the data file failed.
    QCOMPARE(dataset.getGrid()->heldBytes(), size_t(0));
    for (int k = 0; k < 16; ++k)
        QCOMPARE(dataset.getChannel(k), nullptr);
}

// The limits a header's dimensions meet before anything is read. The memory
// limit depends on the machine, so it is given here: no machine that runs the
// suite has less memory than the node index limit needs.
void TestDataset::nodeCountLimits_data()
{
    QTest::addColumn<int>("dimX");
    QTest::addColumn<int>("dimY");
    QTest::addColumn<qulonglong>("memory");     // bytes; 0 when not known
    QTest::addColumn<QString>("problem");       // empty: the grid may be read

    const qulonglong gibibyte = 1ull << 30;
    // Taken from the class so that the rows follow a change of the constant; the expected
    // messages, however, spell out its present value of 28.
    const qulonglong perNode = GridGeometry::leastBytesPerNode;
    QTest::newRow("fits") << 3 << 2 << gibibyte << QString();
    QTest::newRow("memory just enough") << 1024 << 1024 << 1024 * 1024 * perNode << QString();
    // 1024 x 1024 nodes need exactly 28 MiB. With one byte less the available size is rounded down
    // to 27 MiB in the message.
    QTest::newRow("memory one byte short")
        << 1024 << 1024 << 1024 * 1024 * perNode - 1
        << "1024 x 1024 nodes need at least 28 MiB (28 bytes per node), more than the 27 MiB of this machine's "
           "memory (the memory limit).";
    // 400 million nodes at 28 bytes are 11.2 billion bytes, or 10681 whole MiB, against 8 * 1024 =
    // 8192.
    QTest::newRow("a big grid on a small machine")
        << 20000 << 20000 << 8 * gibibyte
        << "20000 x 20000 nodes need at least 10681 MiB (28 bytes per node), more than the 8192 MiB of this "
           "machine's memory (the memory limit).";
    // A memory size of 0 switches the memory check off, so the grid refused in the previous row is
    // accepted here.
    QTest::newRow("memory not known") << 20000 << 20000 << qulonglong(0) << QString();
    // The node index limit comes first, whatever the memory.
    QTest::newRow("beyond the node index limit")
        << 536870912 << 1 << qulonglong(0)
        << "536870912 x 1 nodes are more than the 536870911 a grid may have (the node index limit).";
    // The largest permitted count needs just over 15 billion bytes, which 16 GiB covers, so
    // neither limit applies.
    QTest::newRow("at the node index limit") << 536870911 << 1 << 16 * gibibyte << QString();
    QTest::newRow("not positive") << 7 << 0 << gibibyte << "the dimensions 7 x 0 are not positive.";
}

void TestDataset::nodeCountLimits()
{
    QFETCH(int, dimX);
    QFETCH(int, dimY);
    QFETCH(qulonglong, memory);
    QFETCH(QString, problem);
    QCOMPARE(QString::fromStdString(GridGeometry::nodeCountProblem(dimX, dimY, memory)), problem);
}

void TestDataset::gridFileNames_data()
{
    // The two files are created under exactly these names, and then a possibly different name is
    // opened, so a row tells how the loader derives the grid and data names.
    QTest::addColumn<QString>("gridFile");      // the files written, in the test's folder
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<QString>("requested");     // the name opened
    QTest::addColumn<bool>("loads");
    QTest::newRow("lower case") << "flow.gri" << "flow.00000.dat" << "flow.gri" << true;
    QTest::newRow("upper case") << "upper/CAVITY.GRI" << "upper/CAVITY.00000.DAT" << "upper/CAVITY.GRI" << true;
    QTest::newRow("upper-case grid, lower-case data")
        << "upper/CAVITY.GRI" << "upper/CAVITY.00000.dat" << "upper/CAVITY.GRI" << true;
    QTest::newRow("mixed case") << "run.Gri" << "run.00000.dat" << "run.Gri" << true;
    // Only the file name's dot starts an extension; a name without one gets ".gri".
    QTest::newRow("dotted folder, no extension") << "dotted.dir/run.gri" << "dotted.dir/run.00000.dat"
                                                  << "dotted.dir/run" << true;
    // An extension other than that of a grid file is replaced, not kept: ".txt" leads to
    // "run.gri".
    QTest::newRow("dotted folder, other extension") << "dotted.dir/run.gri" << "dotted.dir/run.00000.dat"
                                                     << "dotted.dir/run.txt" << true;
    // The leading dot belongs to the name, so ".gri" has no extension yet and becomes ".gri.gri".
    QTest::newRow("dot-file name") << "dotted.dir/.gri.gri" << "dotted.dir/.gri.00000.dat"
                                    << "dotted.dir/.gri" << true;
    // "run.00000" + ".gri" does not exist.
    QTest::newRow("data file named") << "run.gri" << "run.00000.dat" << "run.00000.dat" << false;
}

void TestDataset::gridFileNames()
{
    QFETCH(QString, gridFile);
    QFETCH(QString, dataFile);
    QFETCH(QString, requested);
    QFETCH(bool, loads);
    // A folder of its own for each row; in the shared one, files left by an earlier row could
    // satisfy a lookup that ought to fail.
    QTemporaryDir work;
    const QDir root(work.path());
    for (const QString &name : {gridFile, dataFile})
        QVERIFY(root.mkpath(QFileInfo(name).path()));
    DatasetFiles files = DatasetFiles::uniform(2, 2);
    // The files are written under a neutral name and then renamed, because write() chooses the
    // extensions itself.
    const QString written = files.write(root.filePath("written"));
    QVERIFY(QFile::rename(written, root.filePath(gridFile)));
    QVERIFY(QFile::rename(root.filePath("written.00000.dat"), root.filePath(dataFile)));

    Dataset dataset;
    ConsoleCapture console;
    const bool loaded = DatasetLoader::load(dataset, local(root.filePath(requested)), false);
    console.stop();
    QVERIFY2(loaded == loads, (console.out() + console.err()).c_str());
    if (!loads) {
        QCOMPARE(dataset.getNumChannels(), 0);
        return;
    }
    // The first line of output names the file that was really opened, which is compared with the
    // created grid file and not with the requested name.
    QCOMPARE(console.out().substr(0, console.out().find('\n')),
             "- Loading grid file '" + local(root.filePath(gridFile)) + "' ... ");
    QCOMPARE(dataset.getNumChannels(), 3);
}

void TestDataset::optionsAGridFileHasNoChoiceFor_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("velocity");      // U,V or empty
    QTest::addColumn<QString>("refusal");       // the line after the path; empty: the file opens
    QTest::newRow("none") << 0 << QString() << QString();
    QTest::newRow("level") << 2 << QString() << "+ --level 2 does not apply to the grid file '{path}'.";
    QTest::newRow("velocity") << 0 << "u,v" << "+ --velocity u,v does not apply to the grid file '{path}'.";
    QTest::newRow("both") << 5 << "a,b" << "+ --level 5 and --velocity a,b do not apply to the grid file '{path}'.";
}

// Choices that only other formats leave open refuse a grid file before it
// is read, rather than being passed over in silence.
void TestDataset::optionsAGridFileHasNoChoiceFor()
{
    QFETCH(int, level);
    QFETCH(QString, velocity);
    QFETCH(QString, refusal);
    const std::string path = local(DatasetFiles::uniform(2, 2).write(freshBase()));
    DatasetOptions options;
    options.level = level;
    // Splits "u,v" at the comma. With an empty column the options keep their default names, which
    // stand for no choice having been made.
    if (!velocity.isEmpty()) {
        options.velocityU = velocity.section(',', 0, 0).toStdString();
        options.velocityV = velocity.section(',', 1, 1).toStdString();
    }
    Dataset dataset;
    ConsoleCapture console;
    const bool loaded = DatasetLoader::load(dataset, path, false, options);
    console.stop();
    // One condition covers both outcomes: an empty refusal text means that the file must open.
    QCOMPARE(loaded, refusal.isEmpty());
    if (refusal.isEmpty())
        return;
    QCOMPARE(QString::fromStdString(console.err()), QString(refusal).replace("{path}", QString::fromStdString(path)) + "\n\n");
    // The loading line must not appear, which shows that the refusal comes before the grid file is
    // opened.
    QVERIFY2(console.out().find("Loading grid file") == std::string::npos, console.out().c_str());
    QCOMPARE(dataset.getNumChannels(), 0);
}

void TestDataset::loadsNonAsciiFileName()
{
    DatasetFiles files = DatasetFiles::uniform(2, 3);
    files.scalarChannels = 1;
    files.record = [](int i, int j) { return std::vector<float>{0, 0, 0, float(i + 2 * j)}; };
    const QString ascii = freshBase();
    files.write(ascii);
    // The name contains a two-byte UTF-8 character. The escape ends before "mung" because m is not
    // a hexadecimal digit; a letter from a to f there would be taken into it.
    const std::string utf8 = local(folder.path()) + "/Str\xc3\xb6mung";
    // Renamed with the C function so that exactly these bytes reach the file system, without a
    // conversion through QString.
    QCOMPARE(std::rename(local(ascii + ".gri").c_str(), (utf8 + ".gri").c_str()), 0);
    QCOMPARE(std::rename(local(ascii + ".00000.dat").c_str(), (utf8 + ".00000.dat").c_str()), 0);

    Dataset dataset;
    ConsoleCapture console;
    QVERIFY(DatasetLoader::load(dataset, utf8 + ".gri", false));
    console.stop();
    QCOMPARE(console.out().substr(0, console.out().find('\n')), "- Loading grid file '" + utf8 + ".gri' ... ");
    // Node (1, 2) holds 1 + 2 * 2 = 5.
    QCOMPARE(dataset.getChannel(3)->getValue(dataset.getGrid()->getIndex(1, 2)), 5.0f);
}

void TestDataset::sampleDatasetsLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dimX");
    QTest::addColumn<int>("dimY");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("flipped");
    // Nodes nearer to the origin than this are left out of the derivative check; 0 leaves none
    // out.
    QTest::addColumn<float>("skipRadius");   // around the origin, where the field is not smooth

    QTest::newRow("vortex") << "vortex" << 256 << 256 << 6 << false << 0.0f;
    QTest::newRow("saddle") << "saddle" << 256 << 256 << 5 << true << 0.0f;
    QTest::newRow("double_gyre") << "double_gyre" << 384 << 192 << 5 << false << 0.0f;
    QTest::newRow("cylinder") << "cylinder" << 256 << 192 << 5 << false << 0.6f;
    QTest::newRow("vortices") << "vortices" << 256 << 256 << 6 << false << 0.0f;
    QTest::newRow("periodic_gyre") << "periodic_gyre" << 200 << 100 << 5 << false << 0.0f;
    QTest::newRow("island_gyre") << "island_gyre" << 256 << 128 << 5 << false << 0.0f;
}

void TestDataset::sampleDatasetsLoad()
{
    QFETCH(QString, name);
    QFETCH(int, dimX);
    QFETCH(int, dimY);
    QFETCH(int, channels);
    QFETCH(bool, flipped);
    QFETCH(float, skipRadius);

    const QString folder = qEnvironmentVariable("ONDREVO_DAT_DIR");
    // An unset variable is a failure and not a skip, so a wrongly configured run cannot pass
    // unnoticed.
    QVERIFY2(!folder.isEmpty(), "ONDREVO_DAT_DIR is not set");
    Dataset dataset;
    ConsoleCapture console;
    QVERIFY(DatasetLoader::load(dataset, local(folder + "/" + name + ".gri"), false));
    console.stop();
    QCOMPARE(console.err(), std::string());
    const GridGeometry &grid = *dataset.getGrid();
    QCOMPARE(grid.getDimX(), dimX);
    QCOMPARE(grid.getDimY(), dimY);
    QCOMPARE(grid.isFlipped(), flipped);
    QCOMPARE(dataset.getNumChannels(), channels);

    // The velocity derives from the stream function in slot 3:
    // u = d psi / dy, v = -d psi / dx, checked by central differences.
    const DataChannel &u = *dataset.getChannel(0);
    const DataChannel &v = *dataset.getChannel(1);
    const DataChannel &psi = *dataset.getChannel(3);
    // The largest absolute value of either component, used as the scale for the tolerance. The
    // minimum is taken as an absolute value because the strongest flow may be negative.
    const float speed = std::max({std::fabs(u.getMin()), u.getMax(), std::fabs(v.getMin()), v.getMax()});
    QVERIFY(speed > 0.0f);
    QVERIFY(psi.getMax() > psi.getMin());
    int checked = 0;
    int missing = 0;    // nodes beside a missing value (land)
    // Starts at 1 and stops before the last index so that all four neighbours exist. The steps of
    // 7 and 5 thin out the nodes; the smallest grid, 200 x 100, still offers 29 * 20 = 580 of
    // them.
    for (int i = 1; i < dimX - 1; i += 7) {
        for (int j = 1; j < dimY - 1; j += 5) {
            const int n = grid.getIndex(i, j);
            if (std::hypot(grid.getPositionX(n), grid.getPositionY(n)) < skipRadius)
                continue;
            const int east = grid.getIndex(i + 1, j), west = grid.getIndex(i - 1, j);
            const int north = grid.getIndex(i, j + 1), south = grid.getIndex(i, j - 1);
            // A sum is NaN as soon as one of its terms is, so one test covers all seven values.
            if (std::isnan(psi.getValue(n) + psi.getValue(east) + psi.getValue(west) + psi.getValue(north)
                           + psi.getValue(south) + u.getValue(n) + v.getValue(n))) {
                ++missing;
                continue;
            }
            // The distance between the two neighbours, so it spans two cells and must be read from
            // the grid: the spacing is not the same everywhere in all the samples.
            const float dx = grid.getPositionX(east) - grid.getPositionX(west);
            const float dy = grid.getPositionY(north) - grid.getPositionY(south);
            const float dpsiDy = (psi.getValue(north) - psi.getValue(south)) / dy;
            const float dpsiDx = (psi.getValue(east) - psi.getValue(west)) / dx;
            QVERIFY2(std::fabs(u.getValue(n) - dpsiDy) < 0.02f * speed, qPrintable(QString("u at node %1").arg(n)));
            // A sum instead of a difference, because v is the negative derivative: for v = -2 and
            // a slope of 2 it is 0.
            QVERIFY2(std::fabs(v.getValue(n) + dpsiDx) < 0.02f * speed, qPrintable(QString("v at node %1").arg(n)));
            ++checked;
        }
    }
    // Without this a grid full of missing values would pass, since the loop would skip everything.
    QVERIFY(checked > 500);
    // Works in both directions: island_gyre must contain missing values, and the other samples
    // must not show any at the visited nodes.
    QCOMPARE(missing > 0, name == "island_gyre");

    if (name == "cylinder") {   // spacing grows away from the cylinder
        // Compares the column spacing in the middle of the first row with that at its left end.
        const float centre = grid.getPositionX(grid.getIndex(dimX / 2 + 1, 0)) - grid.getPositionX(grid.getIndex(dimX / 2, 0));
        const float edge = grid.getPositionX(grid.getIndex(1, 0)) - grid.getPositionX(grid.getIndex(0, 0));
        QVERIFY(edge > 2.0f * centre);
    }
}

void TestDataset::sampleToolWritesBenchmarkField()
{
    // The tool is a separate program, so it has to be built and the variable has to name its
    // folder before this test can pass.
    const QString tool = qEnvironmentVariable("ONDREVO_BIN_DIR") + "/make_sample_data";
    QVERIFY2(QFile::exists(tool), qPrintable(tool));
    const QString out = folder.filePath("bench");

    QProcess process;
    process.start(tool, {"--size", "48", "--name", "lattice", out});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    Dataset dataset;
    // The tool is given a folder and a name and writes the grid file as name plus ".gri" into that
    // folder.
    QVERIFY(loadQuietly(dataset, out + "/lattice.gri"));
    QCOMPARE(dataset.getGrid()->getDimX(), 48);
    QCOMPARE(dataset.getGrid()->getDimY(), 48);
    QCOMPARE(dataset.getNumChannels(), 6);
    // Slots 3 to 5 are the scalars after the three velocity components. A channel holding one
    // repeated value would have equal ends and fail here.
    for (int k = 3; k < 6; ++k)
        QVERIFY(dataset.getChannel(k)->getMax() > dataset.getChannel(k)->getMin());

    // In turn: no arguments, a size too small, no name, no size, and 2 to the power of 32 plus 2,
    // which would become the acceptable size 2 if it were cut to 32 bits.
    for (const QStringList &arguments : {QStringList{}, QStringList{"--size", "1", "--name", "x", out},
                                         QStringList{"--size", "40", out}, QStringList{"--name", "x", out},
                                         // beyond int: refused, not wrapped round to 2
                                         QStringList{"--size", "4294967298", "--name", "x", out}}) {
        // The same QProcess object is started again, which requires the previous run to have
        // ended; the waits before each new start see to that.
        process.start(tool, arguments);
        QVERIFY(process.waitForFinished(60000));
        // Wrong usage has the exit code 2 and a usage line on the error stream, so a caller can
        // tell it from success.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().startsWith("+ Usage: make_sample_data"));
    }
}

int runDatasetTests(int argc, char **argv)
{
    // The test object lives just for this call, and its temporary folder is removed when the
    // function returns.
    TestDataset test;
    return execSelectedTests(&test, argc, argv);
}

#include "test_dataset.moc"
