/*
 * Writes small NetCDF files from CDL text, opens them through the reader and compares the
 * resulting dataset with values known from the text. A test usually passes its CDL to write(),
 * hands the path to openFile() and then examines the dataset, the error text or the console text
 * in the OpenedDataset it gets back. Many tests come in pairs, where a _data function fills a
 * table and the test body runs once per row. Throughout, channels 0 to 2 are the velocity's
 * components and the file's variables follow from channel 3. Files of all tests share one
 * temporary folder and one counter, which keeps their names apart.
 */
#include "SelectedTests.h"
#include "NetcdfFixture.h"
#include "OpenedDataset.h"
#include "dataset/Dataset.h"
#include "formats/netcdf/NetcdfReader.h"
#include "reader/ProcessReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The value a fixture stores at node (i, j) of timestep t; base tells the
// variables apart.
// The channel in slot with its values for timestep 0, read as when it is shown.
const DataChannel &shownChannel(Dataset &dataset, int slot)
{
    // Values are not read for a scalar channel until it is asked for, so reading has to come
    // before getChannel(). A failure ends the program through qFatal, because QVERIFY leaves with
    // a plain return and so cannot be used in a function that returns a reference.
    if (!dataset.readChannel(slot, 0))
        qFatal("channel %d cannot be read", slot);
    return *dataset.getChannel(slot);
}

// Gives distinct values to the 3 x 2 nodes and two timesteps: i adds 0 to 2, j adds 0 or 3, t adds
// 0 or 6, so the offsets run from 0 to 11. Node (2, 1) of timestep 1 with base 100 is 100 + 2 + 3
// + 6 = 111. The bases 1, 100 and 1000 lie further apart than 11, so a value also tells which
// variable it came from. If the node counts change, the factors 3 and 6 must change with them.
float fieldValue(int base, int i, int j, int t)
{
    return float(base + i + 3 * j + 6 * t);
}

// CDL data for a variable of dimensions (time, lat, lon) or (time, lon,
// lat) on 3 x 2 nodes and two timesteps, the axes stored in either direction.
QString slabData(int base, bool lonFirst, bool latDown, bool lonDown)
{
    // The numbers are listed in storage order, with the last dimension running fastest, as CDL
    // expects. The loops therefore walk the stored positions a and b, and i and j are derived from
    // them.
    QStringList numbers;
    for (int t = 0; t < 2; ++t) {
        for (int a = 0; a < (lonFirst ? 3 : 2); ++a) {
            for (int b = 0; b < (lonFirst ? 2 : 3); ++b) {
                int i = lonFirst ? a : b;
                int j = lonFirst ? b : a;
                // From here i and j are nodes of the increasing grid rather than stored positions.
                // With lonDown the first stored longitude is 2, so its value is that of i = 2:
                // base + 2 comes first in the list, then base + 1, then base. The same physical
                // point thus carries the same value in whichever layout the file has.
                i = lonDown ? 2 - i : i;
                j = latDown ? 1 - j : j;
                numbers << QString::number(fieldValue(base, i, j, t));
            }
        }
    }
    return numbers.join(", ");
}

// Velocity u, v and temperature on longitudes 0, 1, 2 and latitudes 10, 20.
QString windCdl(bool lonFirst, bool latDown, bool lonDown)
{
    const QString dims = lonFirst ? "time, lon, lat" : "time, lat, lon";
    // The six texts go in through a single arg() call, which replaces %1 to %6 together; %1 occurs
    // three times, so u, v and temp share their dimensions. The lat and lon lists must be reversed
    // by the same flags that slabData() receives, or values and coordinates would no longer belong
    // together.
    return QString("dimensions: time = UNLIMITED ; lat = 2 ; lon = 3 ;\n"
                   "variables:\n"
                   "  double time(time) ; time:units = \"hours since 2000-01-01\" ;\n"
                   "  float lat(lat) ; lat:units = \"degrees_north\" ;\n"
                   "  float lon(lon) ; lon:units = \"degrees_east\" ;\n"
                   "  float u(%1) ; float v(%1) ;\n"
                   "  float temp(%1) ; temp:units = \"K\" ;\n"
                   "data:\n"
                   "  time = 0, 6 ;\n"
                   "  lat = %2 ;\n"
                   "  lon = %3 ;\n"
                   "  u = %4 ;\n  v = %5 ;\n  temp = %6 ;\n")
        .arg(dims, latDown ? "20, 10" : "10, 20", lonDown ? "2, 1, 0" : "0, 1, 2",
             slabData(1, lonFirst, latDown, lonDown), slabData(100, lonFirst, latDown, lonDown),
             slabData(1000, lonFirst, latDown, lonDown));
}

// The path is turned into the platform's file name encoding before it becomes a std::string.
// Default options leave the choice of level and velocity pair to the reader.
OpenedDataset openFile(const QString &path, const DatasetOptions &options = DatasetOptions())
{
    // The reader itself, in this process: the rules are tested here, the
    // reader process in ProcessReaderTest.
    return openWith(std::make_shared<NetcdfReader>(QFile::encodeName(path).toStdString(), options));
}

// Missing values appear as NaN in a channel, and NaN is not equal to itself, so a test for them
// needs this instead of a comparison with ==.
bool isNan(float value)
{
    return std::isnan(value);
}

} // namespace

// Holds the tests as private slots, which Qt Test finds through the meta-object and runs in the
// order of their declaration. A slot named like a test with _data appended supplies that test's
// rows, so the two names must stay in step. Because the class is defined in a source file, its
// generated moc code has to be included at the end of that file.
class TestNetcdfReader : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed, so files written by one test
    // stay available until all have run.
    QTemporaryDir folder;
    // Counts the files written so far, both by write() and by the test that writes raw bytes. It
    // is raised before each use, so no file replaces an earlier one, even when a test runs once
    // per row.
    int files = 0;

    // Turns CDL into a file of the given kind and returns its path. Tests check that the path is
    // not empty before they open it, so that a fixture that could not be made shows up as such and
    // not as a failure of the reader.
    QString write(const QString &cdl, const QString &kind = QStringLiteral("nc3"))
    {
        return writeNetcdf(folder.path(), QString("f%1").arg(++files), cdl, kind);
    }

private slots:
    void storageOrderAndDirectionGiveTheSameValues_data();
    void storageOrderAndDirectionGiveTheSameValues();
    void identifiesVelocityAndAxes_data();
    void identifiesVelocityAndAxes();
    void indexCoordinatesWithoutCoordinateVariables();
    void unwrapsLongitudes();
    void unpacksAndMarksMissingValues_data();
    void unpacksAndMarksMissingValues();
    void levelsChooseTheSlab();
    void namedVelocityPair();
    void unreadableRecordsAreNotShownAsData();
    void refusals_data();
    void refusals();
    void refusesFilesThatAreNotNetcdf_data();
    void refusesFilesThatAreNotNetcdf();
    void realWorldShapes_data();
    void realWorldShapes();
    void manyVariablesReadOnlyWhenShown_data();
    void manyVariablesReadOnlyWhenShown();
};

// Each row stores the same field in a different layout, while the test body has one set of
// expectations for them all. The file kind varies along with the layout, so several formats pass
// through the same checks.
void TestNetcdfReader::storageOrderAndDirectionGiveTheSameValues_data()
{
    QTest::addColumn<bool>("lonFirst");
    QTest::addColumn<bool>("latDown");
    QTest::addColumn<bool>("lonDown");
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain") << false << false << false << "nc3";
    QTest::newRow("latitudes decreasing") << false << true << false << "nc3";
    QTest::newRow("longitudes decreasing") << false << false << true << "nc6";
    QTest::newRow("stored (lon, lat)") << true << false << false << "nc3";
    QTest::newRow("stored (lon, lat), both decreasing") << true << true << true << "nc4";
}

void TestNetcdfReader::storageOrderAndDirectionGiveTheSameValues()
{
    QFETCH(bool, lonFirst);
    QFETCH(bool, latDown);
    QFETCH(bool, lonDown);
    QFETCH(QString, kind);
    const QString path = write(windCdl(lonFirst, latDown, lonDown), kind);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    // The const of opened covers the pointer, not the dataset behind it, so channels can still be
    // read on demand.
    Dataset &dataset = *opened.dataset;
    const GridGeometry *grid = dataset.getGrid();
    QCOMPARE(grid->getDimX(), 3);
    QCOMPARE(grid->getDimY(), 2);
    // Minimum and maximum are the same for rows whose axes are stored decreasing: the grid is
    // expected to increase, with x from 0 to 2 and y from 10 to 20.
    QCOMPARE(grid->getMin().x, 0.0f);
    QCOMPARE(grid->getMax().y, 20.0f);
    QVERIFY(dataset.isGeographic());
    // The velocity's variables are channels as well.
    QCOMPARE(dataset.getNumChannels(), 6);
    QCOMPARE(dataset.getTimesteps(), 2);
    // The stored time is 6 with units of hours since 2000-01-01, which gives six o'clock on that
    // day.
    QCOMPARE(dataset.getTimestepLabel(1), std::string("2000-01-01 06:00"));
    QCOMPARE(dataset.getChannelName(3), std::string("u"));
    QCOMPARE(dataset.getChannelName(5), std::string("temp"));
    QCOMPARE(dataset.getChannelUnits(5), std::string("K"));
    std::vector<std::vector<float>> second;
    // Goes to the reader directly, so the dataset keeps showing timestep 0 while second receives
    // one vector per channel for timestep 1. The loop below can then compare both timesteps at
    // each node.
    QVERIFY(dataset.getReader()->readTimestep(1, second));
    QCOMPARE(int(second.size()), 6);
    const DataChannel &temp = shownChannel(dataset, 5);
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Values are looked up through the grid's own index, so the test does not depend on
            // how nodes are numbered. At i = 2, j = 1 it expects position (2, 20), u = 1 + 2 + 3 =
            // 6 at timestep 0 and 12 at timestep 1, and temp = 1011 at timestep 1.
            const int n = grid->getIndex(i, j);
            QCOMPARE(grid->getPositionX(n), float(i));
            QCOMPARE(grid->getPositionY(n), float(10 + 10 * j));
            QCOMPARE(dataset.getChannel(0)->getValue(n), fieldValue(1, i, j, 0));
            QCOMPARE(dataset.getChannel(1)->getValue(n), fieldValue(100, i, j, 0));
            // The files hold two velocity components; the third is filled with zeros.
            QCOMPARE(dataset.getChannel(2)->getValue(n), 0.0f);
            QCOMPARE(temp.getValue(n), fieldValue(1000, i, j, 0));
            QCOMPARE(second[0][size_t(n)], fieldValue(1, i, j, 1));
            QCOMPARE(second[3][size_t(n)], fieldValue(1, i, j, 1));
            QCOMPARE(second[5][size_t(n)], fieldValue(1000, i, j, 1));
        }
    }
}

// The rows set the hints a file may give against each other: standard names, usual variable names,
// the axis attribute, units and the order of dimensions. The last column is a piece of the console
// output, which tells the user what was chosen.
void TestNetcdfReader::identifiesVelocityAndAxes_data()
{
    QTest::addColumn<QString>("cdl");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("u");
    QTest::addColumn<QString>("v");
    QTest::addColumn<int>("dimX");
    QTest::addColumn<QString>("console");

    // Shared by the rows that are about variable names. With y = 2 and x = 3, a grid whose axes
    // were swapped would report 2 nodes along x, not the expected 3.
    const QString grid = "dimensions: y = 2 ; x = 3 ;\nvariables:\n"
                         "  float y(y) ; float x(x) ;\n";
    const QString data = "data:\n  y = 0, 1 ;\n  x = 0, 1, 2 ;\n";
    // Two pairs qualify here. The pair with standard names wins although u and v are declared
    // first, and the other one is offered on the console.
    QTest::newRow("standard names before common names")
        << grid + "  float u(y, x) ; float v(y, x) ;\n"
                  "  float a(y, x) ; a:standard_name = \"eastward_wind\" ;\n"
                  "  float b(y, x) ; b:standard_name = \"northward_wind\" ;\n" + data
        << "nc3" << "a" << "b" << 3 << "- Other velocity pairs (choose with --velocity U,V): u,v.";
    QTest::newRow("standard name held as NC_STRING")
        << grid + "  float p(y, x) ; string p:standard_name = \"eastward_sea_water_velocity\" ;\n"
                  "  float q(y, x) ; string q:standard_name = \"northward_sea_water_velocity\" ;\n" + data
        << "nc4" << "p" << "q" << 3 << "- Velocity: p, q.";
    // The y component is declared before the x component, so taking the variables in file order
    // would swap them.
    QTest::newRow("x and y standard names")
        << grid + "  float q(y, x) ; q:standard_name = \"sea_water_y_velocity\" ;\n"
                  "  float p(y, x) ; p:standard_name = \"sea_water_x_velocity\" ;\n" + data
        << "nc3" << "p" << "q" << 3 << "- Velocity: p, q.";
    QTest::newRow("common names")
        << grid + "  float vo(y, x) ; float uo(y, x) ;\n" + data << "nc3" << "uo" << "vo" << 3
        << "- Velocity: uo, vo.";
    // The variables are stored as (x, y), the reverse of the usual order. Taking the last
    // dimension as x would give 2 nodes along x; the axis attribute leads to 3.
    QTest::newRow("axes by the axis attribute, not by order")
        << "dimensions: x = 3 ; y = 2 ;\nvariables:\n  float x(x) ; x:axis = \"X\" ;\n"
           "  float y(y) ; y:axis = \"Y\" ;\n  float u10(x, y) ; float v10(x, y) ;\n" + data
        << "nc3" << "u10" << "v10" << 3 << "- Velocity: u10, v10.";
    // The dimension names a and b say nothing about direction, so the units must decide. One of
    // them is spelled degree_N, a variant that has to be recognised too. The row brings its own
    // data section because the shared one fills variables named x and y.
    QTest::newRow("axes by units")
        << "dimensions: a = 3 ; b = 2 ;\nvariables:\n  float a(a) ; a:units = \"degrees_east\" ;\n"
           "  float b(b) ; b:units = \"degree_N\" ;\n  float U(a, b) ; float V(a, b) ;\n"
           "data:\n  a = 0, 1, 2 ;\n  b = 0, 1 ;\n"
        << "nc3" << "U" << "V" << 3 << "- Velocity: U, V.";
}

// Channels 0 and 1 carry the names of the variables chosen as u and v, which makes the choice
// visible. The console text is searched for the expected piece only, as other lines may surround
// it.
void TestNetcdfReader::identifiesVelocityAndAxes()
{
    QFETCH(QString, cdl);
    QFETCH(QString, kind);
    QFETCH(QString, u);
    QFETCH(QString, v);
    QFETCH(int, dimX);
    QFETCH(QString, console);
    const QString path = write(cdl, kind);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QCOMPARE(QString::fromStdString(opened.dataset->getChannelName(0)), u);
    QCOMPARE(QString::fromStdString(opened.dataset->getChannelName(1)), v);
    QCOMPARE(opened.dataset->getGrid()->getDimX(), dimX);
    QVERIFY2(opened.out.find(console.toStdString()) != std::string::npos, opened.out.c_str());
}

void TestNetcdfReader::indexCoordinatesWithoutCoordinateVariables()
{
    // Neither dimension has a variable of its own name, so positions fall back to the node
    // numbers: 0 to 3 along nx and 0 to 1 along ny. The variable edge has one of the two grid
    // dimensions and cannot be a channel. No data section is given, which leaves u and v
    // unwritten.
    const QString path = write("dimensions: ny = 2 ; nx = 4 ;\nvariables:\n  float u(ny, nx) ; float v(ny, nx) ;\n"
                               "  float edge(nx) ;\n");
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    const GridGeometry *grid = opened.dataset->getGrid();
    QCOMPARE(grid->getDimX(), 4);
    QCOMPARE(grid->getMax().x, 3.0f);
    QCOMPARE(grid->getMax().y, 1.0f);
    QVERIFY(!opened.dataset->isGeographic());
    QVERIFY(opened.out.find("- Dimension 'nx' has no coordinate variable: index coordinates 0, 1, 2, ... are used.")
            != std::string::npos);
    QVERIFY(opened.out.find("- Not on the grid, skipped: edge.") != std::string::npos);
    // Unwritten values hold the default fill value, which is missing.
    QVERIFY(isNan(opened.dataset->getChannel(0)->getValue(0)));
}

void TestNetcdfReader::unwrapsLongitudes()
{
    // The axis crosses the date line: after 180 the file goes on with -175 and -170. Read
    // literally, it would turn back there and not be monotonic.
    const QString path = write("dimensions: lat = 2 ; lon = 5 ;\nvariables:\n"
                               "  float lat(lat) ; lat:units = \"degrees_north\" ;\n"
                               "  float lon(lon) ; lon:units = \"degrees_east\" ;\n"
                               "  float u(lat, lon) ; float v(lat, lon) ;\n"
                               "data:\n  lat = -1, 1 ;\n  lon = 170, 175, 180, -175, -170 ;\n"
                               "  u = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 ;\n  v = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;\n");
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    const GridGeometry *grid = opened.dataset->getGrid();
    // Adding 360 to the values past the date line continues the axis: -175 becomes 185 and -170
    // becomes 190.
    const float expected[] = {170, 175, 180, 185, 190};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(grid->getPositionX(grid->getIndex(i, 0)), expected[i]);
        // The second latitude row of u holds 5 to 9. Finding them in that order shows that the
        // coordinates were shifted in place; sorting the longitudes instead would have moved -175
        // and -170, with their values 8 and 9, to the front.
        QCOMPARE(opened.dataset->getChannel(0)->getValue(grid->getIndex(i, 1)), float(5 + i));
    }
}

void TestNetcdfReader::unpacksAndMarksMissingValues_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVector<int>>("missingNodes");
    // Packed values 10, 20, ..., 60 at nodes 0 to 5; unpacked 0.5 p - 3.
    QTest::newRow("no marks") << "" << "nc3" << QVector<int>{};
    // The mark is compared with the packed number: 30 is stored at node 2. The s suffix gives the
    // attribute the type short, the same as the variable.
    QTest::newRow("_FillValue") << "t:_FillValue = 30s ;" << "nc3" << QVector<int>{2};
    QTest::newRow("missing_value, two of them") << "t:missing_value = 20s, 50s ;" << "nc3" << QVector<int>{1, 4};
    // The limits apply before unpacking. Packed 10 lies below 15 and 60 above 55, so nodes 0 and 5
    // are missing. Compared with the unpacked values 2, 7, 12, 17, 22 and 27, the same limits
    // would wrongly drop nodes 0, 1 and 2 and keep node 5.
    QTest::newRow("valid_min and valid_max in packed units") << "t:valid_min = 15s ; t:valid_max = 55s ;" << "nc3"
                                                             << QVector<int>{0, 5};
    // The range 25 to 45 keeps the packed values 30 and 40, at nodes 2 and 3.
    QTest::newRow("valid_range") << "t:valid_range = 25s, 45s ;" << "nc4" << QVector<int>{0, 1, 4, 5};
}

void TestNetcdfReader::unpacksAndMarksMissingValues()
{
    QFETCH(QString, attributes);
    QFETCH(QString, kind);
    QFETCH(QVector<int>, missingNodes);
    const QString path = write("dimensions: y = 2 ; x = 3 ;\nvariables:\n  float y(y) ; float x(x) ;\n"
                               "  float u(y, x) ; float v(y, x) ;\n"
                               "  short t(y, x) ; t:scale_factor = 0.5 ; t:add_offset = -3. ; " + attributes + "\n"
                               "data:\n  y = 0, 1 ;\n  x = 0, 1, 2 ;\n  u = 0, 0, 0, 0, 0, 0 ;\n"
                               "  v = 0, 0, 0, 0, 0, 0 ;\n  t = 10, 20, 30, 40, 50, 60 ;\n", kind);
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    // Channel 5 is t, after the three velocity components and the variables u and v.
    const DataChannel &t = shownChannel(*opened.dataset, 5);
    // Node n holds the packed value 10 (n + 1). Node 3, for example, stores 40 and must read 0.5 *
    // 40 - 3 = 17, unless the row lists it as missing.
    for (int n = 0; n < 6; ++n) {
        if (missingNodes.contains(n))
            QVERIFY2(isNan(t.getValue(n)), qPrintable(QString::number(n)));
        else
            QCOMPARE(t.getValue(n), 0.5f * float(10 * (n + 1)) - 3.0f);
    }
}

void TestNetcdfReader::levelsChooseTheSlab()
{
    // Each depth has four nodes, and the tens digit of u is the level: 0 to 3, then 10 to 13, then
    // 20 to 23. The mask has no depth dimension, so it has to be usable with whichever level is
    // chosen.
    const QString cdl = "dimensions: depth = 3 ; y = 2 ; x = 2 ;\nvariables:\n"
                        "  float depth(depth) ; depth:units = \"m\" ; depth:positive = \"down\" ;\n"
                        "  float y(y) ; float x(x) ;\n  float u(depth, y, x) ; float v(depth, y, x) ;\n"
                        "  byte mask(y, x) ;\n"
                        "data:\n  depth = 0, 10, 50 ;\n  y = 0, 1 ;\n  x = 0, 1 ;\n"
                        "  u = 0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23 ;\n"
                        "  v = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;\n  mask = 1, 0, 1, 1 ;\n";
    const QString path = write(cdl);
    const OpenedDataset first = openFile(path);
    QVERIFY2(first.dataset, first.err.c_str());
    // Without an option the first level is shown, so node 3 of u is 3, while all three levels are
    // still reported.
    QCOMPARE(first.dataset->getLevelCount(), 3);
    QCOMPARE(first.dataset->getChannel(0)->getValue(3), 3.0f);
    QCOMPARE(first.dataset->getChannelName(5), std::string("mask"));
    QVERIFY2(first.out.find("- Level: index 0 of 'depth' (0 to 2), 0 m; choose another with --level K.")
             != std::string::npos, first.out.c_str());

    DatasetOptions deepest;
    deepest.level = 2;
    const OpenedDataset last = openFile(path, deepest);
    QVERIFY2(last.dataset, last.err.c_str());
    QCOMPARE(last.dataset->getShownLevel(), 2);
    QCOMPARE(last.dataset->getLevelLabel(2), std::string("50 m"));
    // Level 2 starts at the ninth number of u, so its node 1 is 21. At level 0 the same node would
    // be 1.
    QCOMPARE(last.dataset->getChannel(0)->getValue(1), 21.0f);
    QCOMPARE(shownChannel(*last.dataset, 5).getValue(1), 0.0f);

    // Level numbers start at 0, so 3 is the first one past the end of three levels. It is refused
    // with the permitted range instead of being moved to the nearest level.
    DatasetOptions beyond;
    beyond.level = 3;
    const OpenedDataset refused = openFile(path, beyond);
    QVERIFY(!refused.dataset);
    QVERIFY2(refused.err.find("level 3 is not one of 'depth' (0 to 2)") != std::string::npos, refused.err.c_str());
}

void TestNetcdfReader::namedVelocityPair()
{
    // The names east and north are not among those taken for a velocity, and there are no standard
    // names to help.
    const QString path = write("dimensions: y = 2 ; x = 2 ;\nvariables:\n  float y(y) ; float x(x) ;\n"
                               "  float east(y, x) ; float north(y, x) ; float depth(y, x) ;\n"
                               "data:\n  y = 0, 1 ;\n  x = 0, 1 ;\n  east = 1, 2, 3, 4 ;\n"
                               "  north = 5, 6, 7, 8 ;\n  depth = 9, 9, 9, 9 ;\n");
    // No pair by their names: the dataset has no velocity until one is named.
    const OpenedDataset none = openFile(path);
    QVERIFY2(none.dataset, none.err.c_str());
    QVERIFY(!none.dataset->hasVelocity());

    DatasetOptions named;
    // The pair is named against the order in the file, so that taking the variables as they come
    // would fail: channel 0 must start with north's 5 and channel 1 with east's 1.
    named.velocityU = "north";
    named.velocityV = "east";
    const OpenedDataset opened = openFile(path, named);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QCOMPARE(opened.dataset->getChannel(0)->getValue(0), 5.0f);
    QCOMPARE(opened.dataset->getChannel(1)->getValue(0), 1.0f);
    QVERIFY(opened.dataset->hasVelocity());
    // Naming a pair leaves the variables as channels of their own: 3 is east, 4 is north and 5 is
    // depth.
    QCOMPARE(opened.dataset->getChannelName(5), std::string("depth"));

    // The other name is still the valid north, so one unknown name is enough for a refusal. The
    // message lists the variables that could have been named.
    named.velocityV = "west";
    const OpenedDataset wrong = openFile(path, named);
    QVERIFY(!wrong.dataset);
    QVERIFY2(wrong.err.find("candidates: east, north, depth.") != std::string::npos, wrong.err.c_str());
}

void TestNetcdfReader::unreadableRecordsAreNotShownAsData()
{
    // The third record's time goes back, as the zeros a truncated file reads.
    const QString path = write("dimensions: time = UNLIMITED ; y = 2 ; x = 2 ;\nvariables:\n"
                               "  double time(time) ; time:units = \"seconds since 2020-01-01\" ;\n"
                               "  float y(y) ; float x(x) ;\n  float u(time, y, x) ; float v(time, y, x) ;\n"
                               "data:\n  time = 10, 20, 0 ;\n  y = 0, 1 ;\n  x = 0, 1 ;\n"
                               "  u = 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0 ;\n  v = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;\n");
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    // The doubtful record still counts as a timestep; it is reading it that fails.
    QCOMPARE(opened.dataset->getTimesteps(), 3);
    std::vector<std::vector<float>> values;
    QVERIFY(opened.dataset->getReader()->readTimestep(1, values));
    QCOMPARE(values[0][0], 2.0f);
    // The vector still holds timestep 1 from the call before. A failed read must empty it, so that
    // a caller cannot mistake the old values for those of the timestep it asked for.
    QVERIFY(!opened.dataset->getReader()->readTimestep(2, values));
    QVERIFY(values.empty());
    // Timesteps run from 0 to 2, so 3 is the first number out of range, and it too gives false.
    QVERIFY(!opened.dataset->getReader()->readTimestep(3, values));
}

// Each row is a file that the NetCDF library can open but whose grid or time the reader does not
// accept. The reason is the text after the path, up to the end of the line.
void TestNetcdfReader::refusals_data()
{
    QTest::addColumn<QString>("cdl");
    QTest::addColumn<QString>("reason");
    const QString velocity = "  float u(y, x) ; float v(y, x) ;\n";
    QTest::newRow("curvilinear")
        << "dimensions: y = 2 ; x = 2 ;\nvariables:\n  float lat(y, x) ; lat:units = \"degrees_north\" ;\n"
           "  float lon(y, x) ; lon:units = \"degrees_east\" ;\n" + velocity
        << "its grid is curvilinear (two-dimensional coordinate 'lat'), which is not supported yet.";
    // Here u has two nodes along xu while v has three along x, so the components do not share
    // their nodes and cannot form one vector per node.
    QTest::newRow("staggered")
        << "dimensions: y = 2 ; x = 3 ; xu = 2 ;\nvariables:\n  float u(y, xu) ; float v(y, x) ;\n"
        << "its velocity 'u' and 'v' lies on different dimensions (a staggered grid), which is not supported yet.";
    QTest::newRow("coordinate not monotonic")
        << "dimensions: y = 2 ; x = 3 ;\nvariables:\n  float y(y) ; float x(x) ;\n" + velocity
               + "data:\n  y = 0, 1 ;\n  x = 0, 2, 1 ;\n"
        << "coordinate variable 'x' is not strictly monotonic.";
    // Equal neighbours count as not monotonic as well, since two nodes at one position would leave
    // a cell of no height.
    QTest::newRow("coordinate repeats a value")
        << "dimensions: y = 2 ; x = 3 ;\nvariables:\n  float y(y) ; float x(x) ;\n" + velocity
               + "data:\n  y = 0, 0 ;\n  x = 0, 1, 2 ;\n"
        << "coordinate variable 'y' is not strictly monotonic.";
    QTest::newRow("coordinate not finite")
        << "dimensions: y = 2 ; x = 3 ;\nvariables:\n  float y(y) ; float x(x) ;\n" + velocity
               + "data:\n  y = 0, 1 ;\n  x = 0, NaNf, 2 ;\n"
        << "coordinate variable 'x' holds a value that is not a finite number.";
    // The variable x has the dimension's name but lies on the dimension n, so its four values
    // cannot belong to three nodes.
    QTest::newRow("coordinate of another length")
        << "dimensions: y = 2 ; x = 3 ; n = 4 ;\nvariables:\n  float y(y) ; float x(n) ;\n" + velocity
        << "coordinate variable 'x' has 4 values for dimension 'x' of 3.";
    // The message gives the size as x by y: three nodes along x and one along y.
    QTest::newRow("one node along an axis")
        << "dimensions: y = 1 ; x = 3 ;\nvariables:\n" + velocity
        << "no variable has at least 2 × 2 nodes (u is 3 × 1).";
    // The unlimited dimension gets its length from the data, and without a data section that is 0.
    QTest::newRow("no records")
        << "dimensions: time = UNLIMITED ; y = 2 ; x = 3 ;\nvariables:\n  double time(time) ;\n"
           "  float u(time, y, x) ; float v(time, y, x) ;\n"
        << "its time dimension 'time' holds no timesteps.";
}

void TestNetcdfReader::refusals()
{
    QFETCH(QString, cdl);
    QFETCH(QString, reason);
    const QString path = write(cdl);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY(!opened.dataset);
    // The whole message is compared, prefix, path and the two line ends included, so a change of
    // wording in the reader needs the same change in the table.
    QCOMPARE(QString::fromStdString(opened.err),
             "+ Error reading NetCDF file:" + path + ": " + reason + "\n\n");
}

// Builds damaged files by taking well-formed ones and cutting or altering their bytes. The column
// whole links each row to the two outcomes in the test body: 0 means the file has to be refused, 1
// or 2 means it may open with that many readable timesteps.
void TestNetcdfReader::refusesFilesThatAreNotNetcdf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("whole");     // timesteps the file holds whole, when the library still opens it
    QTest::addColumn<QString>("reason");  // the end of the refusal line, when it is known

    QFile source(write(windCdl(false, false, false)));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QByteArray hugeDimension = bytes;
    // Classic header: magic, record count, NC_DIMENSION tag, count, then the
    // first dimension's name length, name (padded) and length.
    // and the second one's name length, name and length.
    const int latLengthAt = 4 + 4 + 4 + 4 + (4 + 4 + 4) + (4 + 4);
    // Numbers in a classic header are stored with the high byte first, so this one byte turns the
    // length 2 into 0x7f000002, over two thousand million nodes. The reader has to give up on it
    // rather than try to hold such a grid.
    hugeDimension[latLengthAt] = char(0x7f);
    // Each record: time (8 bytes), then u, v and temp (3 x 2 floats each).
    const int record = 8 + 3 * 24;
    QTest::newRow("text") << QByteArray("this is not a NetCDF file at all\n") << 0 << QString();
    QTest::newRow("magic only") << QByteArray("CDF\x01", 4) << 0 << QString();
    // The library reads on in zeros: a header without variables.
    QTest::newRow("truncated header") << bytes.left(60) << 0
                                      << ": it ends within its header (the file is cut short).";
    QTest::newRow("huge dimension") << hugeDimension << 0 << QString();
    // The header's layout differs between the classic formats (offsets of
    // 64 bits, counts of 64 bits in CDF-5).
    for (const char *kind : {"nc3", "nc6", "nc5"}) {
        QFile file(write(windCdl(false, false, false), kind));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A cut of 40 bytes leaves half of the second record, and a cut of a single byte still
        // damages the last temperature; both leave one whole timestep. The cut of 80 + 20 bytes
        // removes the second record and 20 of the 24 bytes of the first record's temp, so no
        // timestep is whole.
        const QByteArray whole = file.readAll();
        QTest::addRow("%s whole", kind) << whole << 2 << QString();
        QTest::addRow("%s last record cut", kind) << whole.left(whole.size() - 40) << 1 << QString();
        QTest::addRow("%s last value cut", kind) << whole.left(whole.size() - 1) << 1 << QString();
        // The first record's time survives, its temperatures do not.
        QTest::addRow("%s first record cut", kind) << whole.left(whole.size() - record - 20) << 0 << " (timestep 0)";
    }
}

void TestNetcdfReader::refusesFilesThatAreNotNetcdf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, whole);
    QFETCH(QString, reason);
    // The bytes go to disk unchanged, not through write(), because they are no longer anything CDL
    // could describe.
    const QString path = folder.filePath(QString("broken%1.nc").arg(++files));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const OpenedDataset opened = openFile(path);
    if (opened.dataset) {
        // A file the library still opens must not show zeros as data: the
        // timesteps it holds whole read, the others are unreadable.
        QVERIFY(whole > 0);
        QCOMPARE(opened.dataset->getTimesteps(), 2);
        std::vector<std::vector<float>> values;
        // Both timesteps are still counted, and reading must succeed exactly for those below
        // whole: with whole = 1, timestep 0 reads and timestep 1 does not.
        for (int t = 0; t < 2; ++t)
            QCOMPARE(opened.dataset->getReader()->readTimestep(t, values), t < whole);
        QCOMPARE(shownChannel(*opened.dataset, 5).getValue(0), fieldValue(1000, 0, 0, 0));
        return;
    }
    // Reached when the file was refused, which must not happen to a file with a whole timestep.
    QCOMPARE(whole, 0);
    // Searching backwards from position 0 can match at the very start only, so this tests for a
    // prefix.
    QVERIFY(opened.err.rfind("+ Error reading ", 0) == 0);
    // The first line end is the last character but one. The message is therefore a single line
    // followed by an empty one, whatever its wording.
    QVERIFY(opened.err.find('\n') + 2 == opened.err.size());
    // Rows with an empty reason have their message checked for its form alone.
    if (!reason.isEmpty())
        QCOMPARE(QString::fromStdString(opened.err), "+ Error reading NetCDF file:" + path + reason + "\n\n");
}

// Models the layouts of common kinds of NetCDF output, where several features meet in one file.
// The expected first value of u belongs to node 0, the lowest x and y, which need not be the first
// number stored.
void TestNetcdfReader::realWorldShapes_data()
{
    QTest::addColumn<QString>("cdl");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("channels");      // velocity x, y, z and the scalar channels (u and v among them)
    QTest::addColumn<int>("timesteps");
    QTest::addColumn<bool>("geographic");
    QTest::addColumn<float>("firstU");
    QTest::addColumn<QString>("timeLabel");     // of the last timestep

    // Reanalysis winds: packed shorts, latitudes from north to south, hours since 1900.
    QTest::newRow("packed reanalysis winds")
        << "dimensions: longitude = 4 ; latitude = 3 ; time = UNLIMITED ;\nvariables:\n"
           "  float longitude(longitude) ; longitude:units = \"degrees_east\" ; longitude:long_name = \"longitude\" ;\n"
           "  float latitude(latitude) ; latitude:units = \"degrees_north\" ;\n"
           "  int time(time) ; time:units = \"hours since 1900-01-01 00:00:00.0\" ; time:calendar = \"gregorian\" ;\n"
           "  short u10(time, latitude, longitude) ; u10:scale_factor = 0.001 ; u10:add_offset = 1.5 ;\n"
           "    u10:_FillValue = -32767s ; u10:missing_value = -32767s ; u10:units = \"m s**-1\" ;\n"
           "  short v10(time, latitude, longitude) ; v10:scale_factor = 0.001 ; v10:add_offset = -0.5 ;\n"
           "    v10:_FillValue = -32767s ;\n"
           "data:\n  longitude = 0, 90, 180, 270 ;\n  latitude = 90, 0, -90 ;\n  time = 1000000, 1000006 ;\n"
           "  u10 = 1000, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -32767 ;\n"
           "  v10 = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;\n"
        << "nc3" << 5 << 2 << true << 0.009f + 1.5f << "2014-01-29 22:00";
    // Ocean currents: a land mask, depth levels, fill values on land.
    QTest::newRow("ocean currents with land and depth")
        << "dimensions: time = 1 ; depth = 2 ; lat = 2 ; lon = 3 ;\nvariables:\n"
           "  double time(time) ; time:units = \"days since 1950-01-01\" ; time:calendar = \"noleap\" ;\n"
           "  float depth(depth) ; depth:units = \"m\" ; depth:axis = \"Z\" ;\n"
           "  double lat(lat) ; lat:standard_name = \"latitude\" ; lat:units = \"degrees_north\" ;\n"
           "  double lon(lon) ; lon:standard_name = \"longitude\" ; lon:units = \"degrees_east\" ;\n"
           "  float uo(time, depth, lat, lon) ; uo:_FillValue = 1.e20f ; uo:units = \"m s-1\" ;\n"
           "    uo:standard_name = \"eastward_sea_water_velocity\" ;\n"
           "  float vo(time, depth, lat, lon) ; vo:_FillValue = 1.e20f ;\n"
           "    vo:standard_name = \"northward_sea_water_velocity\" ;\n"
           "  byte mask(lat, lon) ;\n"
           "  float thetao(time, depth, lat, lon) ; thetao:_FillValue = 1.e20f ;\n"
           "data:\n  time = 20000 ;\n  depth = 0.5, 100 ;\n  lat = 0, 1 ;\n  lon = 0, 1, 2 ;\n"
           "  uo = 1.e20, 0.5, 0.25, 1, 1, 1, 1.e20, 1, 1, 1, 1, 1 ;\n"
           "  vo = 1.e20, 0, 0, 0, 0, 0, 1.e20, 0, 0, 0, 0, 0 ;\n  mask = 0, 1, 1, 1, 1, 1 ;\n"
           "  thetao = 1.e20, 20, 20, 20, 20, 20, 1.e20, 4, 4, 4, 4, 4 ;\n"
        << "nc4" << 7 << 1 << true << std::numeric_limits<float>::quiet_NaN() << "2004-10-18 00:00";
    // xarray output of a simulation: time in plain seconds, dimensions (time, x, y).
    QTest::newRow("xarray simulation output, (time, x, y)")
        << "dimensions: time = 2 ; x = 3 ; y = 2 ;\nvariables:\n"
           "  double time(time) ; double x(x) ; double y(y) ;\n"
           "  double u(time, x, y) ; u:_FillValue = NaN ; double v(time, x, y) ; v:_FillValue = NaN ;\n"
           "  double pressure(time, x, y) ; pressure:_FillValue = NaN ;\n"
           "data:\n  time = 0, 0.5 ;\n  x = 0, 0.5, 1 ;\n  y = 0, 0.25 ;\n"
           "  u = 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 ;\n  v = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;\n"
           "  pressure = 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1 ;\n"
        << "nc4" << 6 << 2 << false << 7.0f << "0.5";
    QTest::newRow("xarray simulation output, (time, y, x), classic")
        << "dimensions: time = 2 ; y = 2 ; x = 3 ;\nvariables:\n"
           "  double time(time) ; double x(x) ; double y(y) ;\n"
           "  float u(time, y, x) ; float v(time, y, x) ;\n"
           "data:\n  time = 0, 0.5 ;\n  x = 0, 0.5, 1 ;\n  y = 0, 0.25 ;\n"
           "  u = 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 ;\n  v = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;\n"
        << "nc3" << 5 << 2 << false << 7.0f << "0.5";
}

void TestNetcdfReader::realWorldShapes()
{
    QFETCH(QString, cdl);
    QFETCH(QString, kind);
    QFETCH(int, channels);
    QFETCH(int, timesteps);
    QFETCH(bool, geographic);
    QFETCH(float, firstU);
    QFETCH(QString, timeLabel);
    const QString path = write(cdl, kind);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    const Dataset &dataset = *opened.dataset;
    QCOMPARE(dataset.getNumChannels(), channels);
    QCOMPARE(dataset.getTimesteps(), timesteps);
    QCOMPARE(dataset.isGeographic(), geographic);
    // The velocity has been read by the time the dataset is open, so channel 0 needs no read of
    // its own here.
    const float u = dataset.getChannel(0)->getValue(0);
    // A NaN in the table means that the value has to be missing, which calls for its own check
    // instead of a comparison.
    if (std::isnan(firstU))
        QVERIFY(std::isnan(u));
    else
        QCOMPARE(u, firstU);
    // Every timestep reads, and the grid increases on both axes.
    for (int t = 0; t < timesteps; ++t) {
        std::vector<std::vector<float>> values;
        QVERIFY(dataset.getReader()->readTimestep(t, values));
    }
    // This matters for the row whose latitudes are stored from 90 down to -90.
    QVERIFY(dataset.getGrid()->getMax().y > dataset.getGrid()->getMin().y);
    QCOMPARE(dataset.getTimestepLabel(timesteps - 1), timeLabel.toStdString());
}

// The same checks run on the reader called directly and on the one behind a separate process,
// which must give the same channels, messages and values.
void TestNetcdfReader::manyVariablesReadOnlyWhenShown_data()
{
    QTest::addColumn<bool>("inProcess");
    QTest::newRow("reader in this process") << true;
    QTest::newRow("reader process") << false;
}

// Every variable on the grid is a channel, however many there are; a
// channel's values are read when it is shown, and they are its variable's.
void TestNetcdfReader::manyVariablesReadOnlyWhenShown()
{
    QFETCH(bool, inProcess);
    const int fields = 24;
    // Field k at node n of timestep t: 100 k + n + 1000 t.
    auto values = [](int base) {
        QStringList numbers;
        for (int t = 0; t < 2; ++t)
            for (int n = 0; n < 6; ++n)
                numbers << QString::number(base + n + 1000 * t);
        return numbers.join(", ");
    };
    QString variables = "  float u(time, y, x) ; float v(time, y, x) ;\n";
    QString data = "  u = " + values(-100) + " ;\n  v = " + values(-200) + " ;\n";
    QStringList names{"u", "v"};
    for (int k = 0; k < fields; ++k) {
        // Two digits with a leading zero, f00 to f23. The names are collected in the order of
        // declaration, which is the order expected in the console's list of channels.
        const QString name = QString("f%1").arg(k, 2, 10, QChar('0'));
        names << name;
        variables += "  float " + name + "(time, y, x) ; " + name + ":units = \"u" + QString::number(k) + "\" ;\n";
        data += "  " + name + " = " + values(100 * k) + " ;\n";
    }
    const QString path = write("dimensions: time = UNLIMITED ; y = 2 ; x = 3 ;\nvariables:\n"
                               "  double time(time) ; time:units = \"hours since 2000-01-01\" ;\n"
                               "  float y(y) ; float x(x) ;\n" + variables
                               + "data:\n  time = 0, 1 ;\n  y = 0, 1 ;\n  x = 0, 1, 2 ;\n" + data, "nc4");
    QVERIFY(!path.isEmpty());
    const std::string name = QFile::encodeName(path).toStdString();
    // Held through the base class, so that everything after the choice is the same for both
    // readers.
    std::shared_ptr<DatasetReader> reader;
    if (inProcess)
        reader = std::make_shared<NetcdfReader>(name, DatasetOptions());
    else
        reader = std::make_shared<ProcessReader>(FormatRegistry::Netcdf, name, DatasetOptions());
    const OpenedDataset opened = openWith(reader);
    QVERIFY2(opened.dataset, opened.err.c_str());
    Dataset &dataset = *opened.dataset;
    QVERIFY2(opened.out.find("- Channels: " + names.join(", ").toStdString() + ".\n") != std::string::npos,
             opened.out.c_str());
    QVERIFY2(opened.out.find("skipped") == std::string::npos, opened.out.c_str());
    // That is 29: three velocity components, u and v, and 24 fields. Field k is channel 5 + k, so
    // the last channel, 28, is f23 and channel 12 is f07 with units u7.
    QCOMPARE(dataset.getNumChannels(), 3 + 2 + fields);
    QCOMPARE(dataset.getChannelName(3 + 2 + fields - 1), std::string("f23"));
    QCOMPARE(dataset.getChannelUnits(3 + 2 + 7), std::string("u7"));
    // The velocity is read for the first picture, nothing else.
    for (int k = 0; k < dataset.getNumChannels(); ++k)
        QCOMPARE(dataset.holdsValues(k), k < 3);
    // Channel 3 is u, the velocity's x component as a channel of its own.
    for (int k : {20, 5, 3}) {
        // Channel 20 is field 15 and starts at 1500, channel 5 is field 0 and starts at 0, and
        // channel 3 is u with -100. They are read out of order, so a channel's values must not
        // depend on which one was read before.
        const int base = k == 3 ? -100 : 100 * (k - 5);
        QVERIFY(dataset.readChannel(k, 0));
        for (int n = 0; n < 6; ++n)
            QCOMPARE(dataset.getChannel(k)->getValue(n), float(base + n));
    }
    std::vector<std::vector<float>> second;
    // Asks for one channel of timestep 1. The result still has an entry for each of the 29
    // channels, so channel numbers remain valid as indices, but those not asked for stay empty.
    QVERIFY(dataset.getReader()->readChannels(1, {28}, second));
    QCOMPARE(int(second.size()), dataset.getNumChannels());
    for (int k = 0; k < dataset.getNumChannels(); ++k)
        QCOMPARE(second[size_t(k)].size(), size_t(k == 28 ? 6 : 0));
    // Field 23 at node 5 of timestep 1: 2300 + 5 + 1000 = 3305.
    QCOMPARE(second[28][5], float(100 * 23 + 5 + 1000));
}

// The test object lives on the stack, so its temporary folder lasts through all selected tests and
// is removed on return. The result of the run is passed on to the caller.
int runNetcdfReaderTests(int argc, char **argv)
{
    TestNetcdfReader test;
    return execSelectedTests(&test, argc, argv);
}

#include "NetcdfReaderTest.moc"
