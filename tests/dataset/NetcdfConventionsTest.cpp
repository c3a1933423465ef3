/*
 * Writes small NetCDF files from CDL text into a temporary folder, opens them through
 * NetcdfReader, and compares the dataset, the console text or the error text with what is
 * expected. A _data slot fills a table and Qt Test runs the slot of the same name once per row, so
 * column names and QFETCH names must agree. Where positions matter, values are numbered in storage
 * order, so the number read at a node tells which indices the reader used. The test slots share
 * the folder and the file counter.
 */
#include "SelectedTests.h"
#include "NetcdfFixture.h"
#include "OpenedDataset.h"
#include "dataset/Dataset.h"
#include "formats/netcdf/NetcdfReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

OpenedDataset openFile(const QString &path, const DatasetOptions &options = DatasetOptions())
{
    return openWith(std::make_shared<NetcdfReader>(QFile::encodeName(path).toStdString(), options));
}

// CDL numbers base, base + 1, ..., count of them.
QString counting(int base, int count)
{
    // Joined without a trailing comma, so the caller can add its own semicolon: counting(10, 6)
    // gives 10, 11, 12, 13, 14, 15. The count has to equal the product of the variable's dimension
    // lengths.
    QStringList numbers;
    for (int k = 0; k < count; ++k)
        numbers << QString::number(base + k);
    return numbers.join(", ");
}

bool contains(const std::string &text, const QString &part)
{
    return text.find(part.toStdString()) != std::string::npos;
}

} // namespace

// How a NetCDF file's dimensions, values and groups become a dataset, and
// why a file with nothing to show is refused.
class TestNetcdfConventions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;
    // Raised before each write, so every file in the shared folder gets a name of its own (c1, c2,
    // ...).
    int files = 0;

    // kind picks the NetCDF format. Groups and 64-bit integers do not exist in the classic one, so
    // tests that need them pass nc4 or nc5. Callers take an empty path as failure and stop.
    QString write(const QString &cdl, const QString &kind = QStringLiteral("nc3"))
    {
        return writeNetcdf(folder.path(), QString("c%1").arg(++files), cdl, kind);
    }

private slots:
    void dimensionRoles_data();
    void dimensionRoles();
    void valuesAsStored_data();
    void valuesAsStored();
    void groupsAreSearched();
    void velocityNamesInFiles_data();
    void velocityNamesInFiles();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
};

// The expected u follows from row-major storage, in which the last declared dimension runs
// fastest, so a wrong role for a dimension can show as another number at the node. Rows without a
// level expect a level count of 0, but rows without a time axis still expect one timestep.
void TestNetcdfConventions::dimensionRoles_data()
{
    QTest::addColumn<QString>("cdl");
    QTest::addColumn<int>("dimX");
    QTest::addColumn<int>("dimY");
    QTest::addColumn<int>("timesteps");
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("geographic");
    QTest::addColumn<QString>("console");       // a line the open writes
    QTest::addColumn<int>("i");                 // a node and the value u has there at timestep 0
    QTest::addColumn<int>("j");
    QTest::addColumn<float>("u");

    // u holds 0, 1, 2, ... in storage order.
    const QString grid = "  float y(y) ; float x(x) ;\n";
    const QString gridData = "  y = 0, 1 ;\n  x = 0, 1, 2 ;\n";
    for (const QString &says : {QString("lev:axis = \"Z\" ;"), QString("lev:positive = \"up\" ;"),
                                QString("lev:units = \"hPa\" ;"), QString("lev:units = \"m\" ;")}) {
        // Each of the four attributes is tried alone and has to make the unlimited lev a level,
        // giving 2 levels and 1 timestep. At level 0, node (2, 1) is value 1 * 3 + 2 = 5.
        QTest::addRow("record dimension as level: %s", qPrintable(says))
            << "dimensions: lev = UNLIMITED ; y = 2 ; x = 3 ;\nvariables:\n  float lev(lev) ; " + says + "\n" + grid
                   + "  float u(lev, y, x) ; float v(lev, y, x) ;\n"
                     "data:\n  lev = 1000, 850 ;\n" + gridData + "  u = " + counting(0, 12) + " ;\n  v = "
                   + counting(0, 12) + " ;\n"
            << 3 << 2 << 1 << 2 << false << "- Level: index 0 of 'lev' (0 to 1)" << 2 << 1 << 5.0f;
    }
    // rec has no coordinate variable and no attributes, so being unlimited is the hint that makes
    // its 2 records timesteps. Node (1, 1) of the first record is 1 * 3 + 1 = 4.
    QTest::newRow("record dimension as time when nothing says otherwise")
        << "dimensions: rec = UNLIMITED ; y = 2 ; x = 3 ;\nvariables:\n" + grid
               + "  float u(rec, y, x) ; float v(rec, y, x) ;\n"
                 "data:\n" + gridData + "  u = " + counting(0, 12) + " ;\n  v = " + counting(0, 12) + " ;\n"
        << 3 << 2 << 2 << 0 << false << "- Time: 'rec', 2 timesteps." << 1 << 1 << 4.0f;
    // Time runs fastest here, so neighbouring nodes lie 4 values apart: node (2, 1) at time 0 is
    // (1 * 3 + 2) * 4 = 20. Taking the last two dimensions as the grid would give 4 x 3 nodes.
    QTest::newRow("time last: u(nj, ni, time)")
        << "dimensions: nj = 2 ; ni = 3 ; time = 4 ;\nvariables:\n"
           "  double time(time) ; time:units = \"days since 2000-01-01\" ;\n"
           "  float u(nj, ni, time) ; float v(nj, ni, time) ;\n"
           "data:\n  time = 0, 1, 2, 3 ;\n  u = " + counting(0, 24) + " ;\n  v = " + counting(0, 24) + " ;\n"
        << 3 << 2 << 4 << 0 << false << "- Time: 'time', 4 timesteps." << 2 << 1 << 20.0f;
    // The dimension's name has to be enough here. Each y holds 2 * 3 values, so node (1, 1) at
    // time 0 is 1 * 6 + 1 = 7.
    QTest::newRow("time between y and x, no coordinate")
        << "dimensions: y = 2 ; time = 2 ; x = 3 ;\nvariables:\n" + grid
               + "  float u(y, time, x) ; float v(y, time, x) ;\n"
                 "data:\n" + gridData + "  u = " + counting(0, 12) + " ;\n  v = " + counting(0, 12) + " ;\n"
        << 3 << 2 << 2 << 0 << false << "- Time: 'time', 2 timesteps." << 1 << 1 << 7.0f;
    // The coordinate variables do not bear their dimensions' names. Latitudes are stored from 50
    // down to 40, yet row 0 of the dataset is the southern one: node (0, 0) holds the first value
    // of the second stored row, 1 * 3 + 0 = 3.
    QTest::newRow("auxiliary coordinates named in coordinates")
        << "dimensions: nlat = 2 ; nlon = 3 ;\nvariables:\n"
           "  float latitude(nlat) ; latitude:units = \"degrees_north\" ;\n"
           "  float longitude(nlon) ; longitude:units = \"degrees_east\" ;\n"
           "  float u(nlat, nlon) ; u:coordinates = \"latitude longitude\" ;\n"
           "  float v(nlat, nlon) ; v:coordinates = \"latitude longitude\" ;\n"
           "data:\n  latitude = 50, 40 ;\n  longitude = 10, 11, 12 ;\n  u = " + counting(0, 6) + " ;\n  v = "
               + counting(0, 6) + " ;\n"
        << 3 << 2 << 1 << 0 << true << "- Velocity: u, v." << 0 << 0 << 3.0f;
    // u and v lie on different height dimensions, but both have length 1, so all three variables
    // must still share one grid, without a level axis.
    QTest::newRow("further dimensions of length one differ")
        << "dimensions: time = 1 ; height2 = 1 ; height10 = 1 ; y = 2 ; x = 3 ;\nvariables:\n" + grid
               + "  float u(time, height10, y, x) ; float v(time, height2, y, x) ;\n"
                 "  float t2m(time, height2, y, x) ;\n"
                 "data:\n" + gridData + "  u = " + counting(0, 6) + " ;\n  v = " + counting(0, 6) + " ;\n"
        << 3 << 2 << 1 << 0 << false << "- Channels: u, v, t2m." << 1 << 1 << 4.0f;
    // member gives the 3 levels and band stays at index 0. Node (2, 0) of the first member and
    // band is the third of the 3 * 2 * 2 * 3 = 36 values, which is 2.
    QTest::newRow("two further dimensions: the first is the level")
        << "dimensions: member = 3 ; band = 2 ; y = 2 ; x = 3 ;\nvariables:\n" + grid
               + "  float u(member, band, y, x) ; float v(member, band, y, x) ;\n"
                 "data:\n" + gridData + "  u = " + counting(0, 36) + " ;\n  v = " + counting(0, 36) + " ;\n"
        << 3 << 2 << 1 << 3 << false << "- Further dimensions shown at index 0: band." << 2 << 0 << 2.0f;
}

void TestNetcdfConventions::dimensionRoles()
{
    QFETCH(QString, cdl);
    QFETCH(int, dimX);
    QFETCH(int, dimY);
    QFETCH(int, timesteps);
    QFETCH(int, levels);
    QFETCH(bool, geographic);
    QFETCH(QString, console);
    QFETCH(int, i);
    QFETCH(int, j);
    QFETCH(float, u);
    const QString path = write(cdl);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    const GridGeometry *grid = opened.dataset->getGrid();
    QCOMPARE(grid->getDimX(), dimX);
    QCOMPARE(grid->getDimY(), dimY);
    QCOMPARE(opened.dataset->getTimesteps(), timesteps);
    QCOMPARE(opened.dataset->getLevelCount(), levels);
    QCOMPARE(opened.dataset->isGeographic(), geographic);
    QVERIFY2(contains(opened.out, console), opened.out.c_str());
    // No readChannel call comes before this, so channel 0 must hold timestep 0 as soon as the
    // dataset is open. getIndex turns column and row into the index getValue takes.
    QCOMPARE(opened.dataset->getChannel(0)->getValue(grid->getIndex(i, j)), u);
}

void TestNetcdfConventions::valuesAsStored_data()
{
    QTest::addColumn<QString>("declaration");   // of t(y, x), and its attributes
    QTest::addColumn<QString>("data");          // six values
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVector<double>>("values");  // NaN: missing
    const double nan = std::nan("");
    // A stored negative byte reads as itself plus 256: -128 becomes 128 and -1 becomes 255. No
    // fill value is declared, so 255 stays an ordinary value.
    QTest::newRow("_Unsigned bytes") << "byte t(y, x) ; t:_Unsigned = \"true\" ;" << "0, 1, 127, -128, -2, -1"
                                     << "nc3" << QVector<double>{0, 1, 127, 128, 254, 255};
    // The fill value is given as signed -1, the same bits as 65535, and must still match the
    // stored -1. The other negatives gain 65536: -32768 becomes 32768 and -2 becomes 65534.
    QTest::newRow("_Unsigned shorts with a fill value stored signed")
        << "short t(y, x) ; t:_Unsigned = \"true\" ; t:_FillValue = -1s ;" << "0, 32767, -32768, -2, -1, 5" << "nc3"
        << QVector<double>{0, 32767, 32768, 65534, nan, 5};
    // The unsigned reading has to come before the scale: -2 is 4294967294, and half of it is
    // 2147483647, while scaling first would give -1. Values are compared as floats, where this one
    // and the next both round to 2147483648. Upper-case TRUE counts as well.
    QTest::newRow("_Unsigned ints, scaled") << "int t(y, x) ; t:_Unsigned = \"TRUE\" ; t:scale_factor = 0.5 ;"
                                            << "0, 2, -2, -1, 4, 6" << "nc3"
                                            << QVector<double>{0, 1, 2147483647, 2147483647.5, 2, 3};
    QTest::newRow("_Unsigned false stays signed") << "short t(y, x) ; t:_Unsigned = \"false\" ;"
                                                  << "0, 1, -1, -2, 3, 4" << "nc3"
                                                  << QVector<double>{0, 1, -1, -2, 3, 4};
    // An underscore in CDL writes the fill value. Without a _FillValue attribute that is the
    // default of the type, which the reader has to recognise with no help from the file.
    QTest::newRow("64-bit default fill") << "int64 t(y, x) ;" << "1, 2, _, 4, _, 6" << "nc4"
                                         << QVector<double>{1, 2, nan, 4, nan, 6};
    QTest::newRow("unsigned 64-bit default fill") << "uint64 t(y, x) ;" << "1, _, 3, 4, 5, _" << "nc5"
                                                  << QVector<double>{1, nan, 3, 4, 5, nan};
}

void TestNetcdfConventions::valuesAsStored()
{
    QFETCH(QString, declaration);
    QFETCH(QString, data);
    QFETCH(QString, kind);
    QFETCH(QVector<double>, values);
    // u and v are zero throughout and serve as the velocity pair, while t carries the row's
    // declaration and data. Both axes ascend, so node n of the grid is the nth stored value and
    // the loop needs no getIndex.
    const QString path = write("dimensions: y = 2 ; x = 3 ;\nvariables:\n  float y(y) ; float x(x) ;\n"
                               "  float u(y, x) ; float v(y, x) ;\n  " + declaration + "\n"
                               "data:\n  y = 0, 1 ;\n  x = 0, 1, 2 ;\n  u = 0, 0, 0, 0, 0, 0 ;\n"
                               "  v = 0, 0, 0, 0, 0, 0 ;\n  t = " + data + " ;\n", kind);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    // After u and v, which are channels as well; read when shown.
    QCOMPARE(opened.dataset->getChannelName(5), std::string("t"));
    QVERIFY(opened.dataset->readChannel(5, 0));
    const DataChannel *t = opened.dataset->getChannel(5);
    for (int n = 0; n < 6; ++n) {
        const float value = t->getValue(n);
        // A missing value has no number to compare, so being NaN is all that is checked. Other
        // expected values are narrowed to float, the type the channel returns.
        if (std::isnan(values[n]))
            QVERIFY2(std::isnan(value), qPrintable(QString::number(n)));
        else
            QCOMPARE(value, float(values[n]));
    }
}

// Latitude lies in the root, longitude in forecast and sst one group further down, so the inner
// variables depend on dimensions and coordinates of enclosing groups. Channel names carry the
// group path, without a leading slash.
void TestNetcdfConventions::groupsAreSearched()
{
    // Dimensions of the root and of the group, data in a group and a group within it.
    const QString path = write("dimensions: lat = 2 ;\n"
                               "variables:\n  float lat(lat) ; lat:units = \"degrees_north\" ;\n"
                               "data:\n  lat = 10, 20 ;\n"
                               "group: forecast {\n"
                               "  dimensions: lon = 3 ;\n"
                               "  variables:\n    float lon(lon) ; lon:units = \"degrees_east\" ;\n"
                               "    float u(lat, lon) ; float v(lat, lon) ;\n"
                               "  data:\n    lon = 0, 1, 2 ;\n    u = " + counting(0, 6) + " ;\n"
                               "    v = " + counting(10, 6) + " ;\n"
                               "  group: surface {\n"
                               "    variables:\n      float sst(lat, lon) ; sst:units = \"K\" ;\n"
                               "    data:\n      sst = " + counting(280, 6) + " ;\n"
                               "  }\n"
                               "}\n", "nc4");
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    Dataset &dataset = *opened.dataset;
    QVERIFY(dataset.isGeographic());
    QCOMPARE(dataset.getGrid()->getDimX(), 3);
    QCOMPARE(dataset.getGrid()->getMax().y, 20.0f);
    QCOMPARE(dataset.getChannelName(0), std::string("forecast/u"));
    QCOMPARE(dataset.getChannelName(5), std::string("forecast/surface/sst"));
    QCOMPARE(dataset.getChannelUnits(5), std::string("K"));
    QVERIFY(dataset.readChannel(5, 0));
    QVERIFY2(contains(opened.out, "- Velocity: forecast/u, forecast/v."), opened.out.c_str());
    const GridGeometry *grid = dataset.getGrid();
    // v counts from 10 and sst from 280: 10 + 1 * 3 + 2 = 15 at node (2, 1), and 280 + 1 = 281 at
    // node (1, 0).
    QCOMPARE(dataset.getChannel(1)->getValue(grid->getIndex(2, 1)), 15.0f);
    QCOMPARE(dataset.getChannel(5)->getValue(grid->getIndex(1, 0)), 281.0f);
}

void TestNetcdfConventions::velocityNamesInFiles_data()
{
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("console");
    // The two wind names differ in their first letter and share the rest. V is declared before U,
    // and a temperature at another height comes first, so file order must not decide.
    QTest::newRow("names around a shared rest, on one grid")
        << "  float TMP_2maboveground(time, y, x) ;\n  float VGRD_10maboveground(time, y, x) ;\n"
           "  float UGRD_10maboveground(time, y, x) ;\n"
        << "- Velocity: UGRD_10maboveground, VGRD_10maboveground.";
    // long_name alone marks a and b as wind. They are declared first, yet the pair recognised by
    // its names wins, and the other is printed in the form that --velocity takes.
    QTest::newRow("long names, the other pairs listed")
        << "  float a(time, y, x) ; a:long_name = \"Zonal wind\" ;\n"
           "  float b(time, y, x) ; b:long_name = \"Meridional wind\" ;\n"
           "  float U10_present(time, y, x) ; float V10_present(time, y, x) ;\n"
        << "- Velocity: U10_present, V10_present.\n"
           "- Other velocity pairs (choose with --velocity U,V): a,b.";
    // u has height and v does not, so the two cannot form one vector field. The newline closing
    // the expected text makes sure that nothing follows the chosen pair on its line.
    QTest::newRow("a pair on another level dimension is not taken")
        << "  float u(time, height, y, x) ; float v(time, y, x) ;\n"
           "  float uas(time, y, x) ; float vas(time, y, x) ;\n"
        << "- Velocity: uas, vas.\n";
}

void TestNetcdfConventions::velocityNamesInFiles()
{
    QFETCH(QString, variables);
    QFETCH(QString, console);
    // Of the variables declared here, just y and x get data. The others keep fill values, because
    // names, attributes and dimensions decide which pair is taken.
    const QString path = write("dimensions: time = 1 ; height = 2 ; y = 2 ; x = 2 ;\nvariables:\n"
                               "  float y(y) ; float x(x) ;\n" + variables + "data:\n  y = 0, 1 ;\n  x = 0, 1 ;\n");
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY2(contains(opened.out, console), opened.out.c_str());
}

void TestNetcdfConventions::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("cdl");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The 2 timesteps do not help: size is judged on lat and lon alone, which is 1 × 1 here.
    QTest::newRow("one node") << "dimensions: time = 2 ; lat = 1 ; lon = 1 ;\nvariables:\n"
                                 "  float lat(lat) ; float lon(lon) ; double time(time) ;\n"
                                 "  float prcp(time, lat, lon) ;\n"
                              << "nc3" << "no variable has at least 2 × 2 nodes (prcp is 1 × 1).";
    // pr has two dimensions, but lat and lon both run along station and the other one is time, so
    // no two directions in space are left to span a grid.
    QTest::newRow("stations") << "dimensions: station = 5 ; time = 4 ;\nvariables:\n"
                                 "  double time(time) ; time:units = \"days since 2000-01-01\" ;\n"
                                 "  float lat(station) ; float lon(station) ;\n"
                                 "  float pr(station, time) ; pr:coordinates = \"lat lon\" ;\n"
                              << "nc3" << "no two-dimensional field: pr varies along station and time only.";
    // The root's time variable is a coordinate and does not count as data, so the text can still
    // say that all data lies in obs.
    QTest::newRow("series in groups")
        << "dimensions: time = 3 ;\nvariables:\n  double time(time) ;\n"
           "group: obs {\n  variables:\n    float pr(time) ;\n}\n"
        << "nc4" << "all data lies in groups (obs), and no two-dimensional field: obs/pr varies along time only.";
    QTest::newRow("single values") << "variables:\n  int crs ; float total ;\n" << "nc3"
                                   << "no two-dimensional field: every variable holds a single value (crs and total).";
    QTest::newRow("coordinates only") << "dimensions: lat = 2 ; lon = 3 ;\nvariables:\n  float lat(lat) ; float lon(lon) ;\n"
                                      << "nc3"
                                      << "it holds no data variable, only coordinates and descriptions (lat and lon).";
    QTest::newRow("nothing") << "dimensions: x = 2 ;\n" << "nc3" << "it holds no variables.";
}

void TestNetcdfConventions::refusalsSayWhy()
{
    QFETCH(QString, cdl);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = write(cdl, kind);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY(!opened.dataset);
    // One line, and no velocity advice where no variable could be a component.
    QCOMPARE(QString::fromStdString(opened.err), "+ Error reading NetCDF file:" + path + ": " + reason + "\n\n");
}

// The test object lives on the stack, so its temporary folder and the files in it are deleted when
// this returns.
int runNetcdfConventionsTests(int argc, char **argv)
{
    TestNetcdfConventions test;
    return execSelectedTests(&test, argc, argv);
}

#include "NetcdfConventionsTest.moc"
