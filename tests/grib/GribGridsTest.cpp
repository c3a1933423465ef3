/*
 * Checks how GribReader opens grids that are not regular in longitude and latitude: a test writes
 * a file into a temporary folder, opens it through openWith and examines the raster that the
 * dataset ends up with. Projected grids carry row numbers as their values, so the order of the
 * rows can be checked without knowing exact positions. The reduced Gaussian field is checked for
 * gaps, and the Lambert wind against a formula for its turning. NaN marks a texel without data
 * throughout.
 */
#include "GribFixtures.h"
#include "OpenedDataset.h"
#include "SelectedTests.h"
#include "dataset/Dataset.h"
#include "formats/grib/GribReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const double degree = 3.14159265358979323846 / 180.0;

// A projected grid from the regular sample: template, then its keys, with
// values[p] = the point's row counted from the south, in message order
// (rows from the south, or for a space view from the north, GRIB's default).
GribWriter projected(long templateNumber, long nx, long ny, const std::vector<std::pair<const char *, double>> &keys)
{
    // Template 90 keeps the sample's order from the north, so its values count down: with ny = 10
    // the first row written holds 9 and the last 0. The other templates get jScansPositively below
    // and count up from 0.
    const bool southFirst = templateNumber != 90;
    GribWriter field("regular_ll_sfc_grib2");
    field.set("gridDefinitionTemplateNumber", templateNumber);
    for (const auto &key : keys)
        field.set(key.first, key.second);
    if (southFirst)
        field.set("jScansPositively", 1L);
    std::vector<double> rows;
    for (long j = 0; j < ny; ++j) {
        for (long i = 0; i < nx; ++i)
            rows.push_back(double(southFirst ? j : ny - 1 - j));
    }
    field.setValues(rows);
    return field;
}

// Leaves the values to the caller, who has to set nx * ny of them. Latin1 and Latin2 are both 50,
// which makes the cone tangent at 50 N, and LoV puts the central meridian at 10 E; the expected
// turning in the wind test depends on both.
GribWriter lambert(long nx, long ny)
{
    GribWriter field("regular_ll_sfc_grib2");
    field.set("gridDefinitionTemplateNumber", 30L).set("Nx", nx).set("Ny", ny)
        .set("latitudeOfFirstGridPointInDegrees", 35.0).set("longitudeOfFirstGridPointInDegrees", 350.0)
        .set("LaDInDegrees", 50.0).set("LoVInDegrees", 10.0).set("Latin1InDegrees", 50.0).set("Latin2InDegrees", 50.0)
        .set("DxInMetres", 100000.0).set("DyInMetres", 100000.0).set("jScansPositively", 1L);
    return field;
}

// data counts the texels that are not NaN; columns and rows are the raster's size, so their
// product is the most that data can reach.
struct Texels
{
    int data = 0;
    int columns = 0;
    int rows = 0;
};

// Counts the texels of slot that hold data, and checks that along each
// raster column the values never fall going north (the fixture's values
// are row numbers counted from the south).
Texels northwardRows(const Dataset &dataset, int slot, bool &ordered)
{
    const GridGeometry *grid = dataset.getGrid();
    Texels texels{0, grid->getDimX(), grid->getDimY()};
    ordered = true;
    for (int column = 0; column < texels.columns; ++column) {
        // Starts below the lowest row number, 0, so the first value met in a column passes. It is
        // reset for each column because only values above one another are compared.
        float last = -1.0f;
        for (int row = 0; row < texels.rows; ++row) {
            const float value = dataset.getChannel(slot)->getValue(row * texels.columns + column);
            // Gaps are stepped over, so the values on either side of one are still compared with
            // each other. A raster of nothing but NaN would leave ordered true, which is why the
            // caller also checks the count.
            if (std::isnan(value))
                continue;
            ++texels.data;
            // Neighbouring source rows differ by 1, so a tolerance of a thousandth lets rounding
            // pass but not two rows in the wrong order.
            if (value < last - 1e-3f)
                ordered = false;
            last = value;
        }
    }
    return texels;
}

} // namespace

// Qt Test runs the private slots as tests, apart from init, which it calls before each of them,
// and the one ending in _data, which supplies rows to its namesake. A Q_OBJECT class in a source
// file needs the moc include at the end.
class TestGribGrids : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void projectedGridsOpen_data();
    void projectedGridsOpen();
    void reducedGaussianCoversTheGlobe();
    void gridRelativeWindTurnsEastAndNorth();

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::string file(const char *name) const { return QFile::encodeName(folder->filePath(name)).toStdString(); }
};

// Runs again for each data row too. The rows of projectedGridsOpen all write projected.grib2, and
// writeFields appends, so without a new folder each row would find the messages of the rows before
// it. Replacing the pointer also removes the previous folder and its contents.
void TestGribGrids::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

// The four bounds are a loose window that the raster must lie strictly inside, not its exact
// extent. They use longitudes from -180 to 180 while the keys may count to 360: the polar
// stereographic grid starts at 250 E, which is -110 and falls between -130 and -55.
void TestGribGrids::projectedGridsOpen_data()
{
    QTest::addColumn<int>("templateNumber");
    QTest::addColumn<QString>("gridType");
    QTest::addColumn<double>("west");
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("south");
    QTest::addColumn<double>("north");
    QTest::newRow("Lambert") << 30 << "lambert" << -12.0 << 32.0 << 34.0 << 62.0;
    QTest::newRow("polar stereographic") << 20 << "polar_stereographic" << -130.0 << -55.0 << 50.0 << 80.0;
    QTest::newRow("Mercator") << 10 << "mercator" << 100.0 << 120.0 << 10.0 << 30.0;
    QTest::newRow("Lambert azimuthal equal-area") << 140 << "lambert_azimuthal_equal_area" << -15.0 << 25.0 << 35.0 << 55.0;
    QTest::newRow("rotated latitude/longitude") << 1 << "rotated_ll" << -30.0 << 40.0 << 20.0 << 75.0;
    QTest::newRow("space view") << 90 << "space_view" << -85.0 << 85.0 << -85.0 << 85.0;
}

void TestGribGrids::projectedGridsOpen()
{
    QFETCH(int, templateNumber);
    QFETCH(QString, gridType);
    QFETCH(double, west);
    QFETCH(double, east);
    QFETCH(double, south);
    QFETCH(double, north);
    const long nx = 12;
    const long ny = 10;
    std::vector<std::pair<const char *, double>> keys;
    // Each branch describes nx by ny points in the keys of its own template. Where both corners
    // and a step are given they have to agree: the rotated grid runs from 350 to 372 in steps of
    // 2, which makes 12 columns, and from -10 to 8, which makes 10 rows. Its southern pole at 40
    // S, 10 E places the rotated origin at 50 N, 10 E, inside the expected window.
    if (templateNumber == 30)
        keys = {{"Nx", nx}, {"Ny", ny}, {"latitudeOfFirstGridPointInDegrees", 40.0}, {"longitudeOfFirstGridPointInDegrees", 355.0},
                {"LaDInDegrees", 50.0}, {"LoVInDegrees", 10.0}, {"Latin1InDegrees", 50.0}, {"Latin2InDegrees", 50.0},
                {"DxInMetres", 150000.0}, {"DyInMetres", 150000.0}};
    else if (templateNumber == 20)
        keys = {{"Nx", nx}, {"Ny", ny}, {"latitudeOfFirstGridPointInDegrees", 55.0}, {"longitudeOfFirstGridPointInDegrees", 250.0},
                {"LaDInDegrees", 60.0}, {"orientationOfTheGridInDegrees", 255.0}, {"DxInMetres", 200000.0}, {"DyInMetres", 200000.0}};
    else if (templateNumber == 10)
        keys = {{"Ni", nx}, {"Nj", ny}, {"latitudeOfFirstGridPointInDegrees", 12.0}, {"longitudeOfFirstGridPointInDegrees", 102.0},
                {"latitudeOfLastGridPointInDegrees", 28.0}, {"longitudeOfLastGridPointInDegrees", 118.0}, {"LaDInDegrees", 20.0},
                {"DiInMetres", 150000.0}, {"DjInMetres", 190000.0}};
    else if (templateNumber == 140)
        keys = {{"numberOfPointsAlongXAxis", nx}, {"numberOfPointsAlongYAxis", ny}, {"latitudeOfFirstGridPointInDegrees", 38.0},
                {"longitudeOfFirstGridPointInDegrees", 355.0}, {"standardParallelInDegrees", 52.0},
                {"centralLongitudeInDegrees", 5.0}, {"xDirectionGridLengthInMetres", 200000.0},
                {"yDirectionGridLengthInMetres", 150000.0}};
    else if (templateNumber == 90)
        // The Earth's disc 10 x 8 grid lengths across, centred on the grid: its corners lie off the disc.
        keys = {{"Nx", nx}, {"Ny", ny}, {"latitudeOfSubSatellitePoint", 0.0}, {"longitudeOfSubSatellitePoint", 0.0},
                {"dx", 10.0}, {"dy", 8.0}, {"Xp", 5500.0}, {"Yp", 4500.0}, {"Nr", 6610700.0}, {"orientationOfTheGrid", 0.0}};
    else
        keys = {{"Ni", nx}, {"Nj", ny}, {"latitudeOfFirstGridPointInDegrees", -10.0}, {"longitudeOfFirstGridPointInDegrees", 350.0},
                {"latitudeOfLastGridPointInDegrees", 8.0}, {"longitudeOfLastGridPointInDegrees", 372.0},
                {"iDirectionIncrementInDegrees", 2.0}, {"jDirectionIncrementInDegrees", 2.0},
                {"latitudeOfSouthernPoleInDegrees", -40.0}, {"longitudeOfSouthernPoleInDegrees", 10.0}};
    const std::string path = file("projected.grib2");
    // Both components hold the same row numbers; the second is there so that the file has a
    // velocity pair.
    QVERIFY(writeFields(path, {projected(templateNumber, nx, ny, keys).set("shortName", "10u"),
                               projected(templateNumber, nx, ny, keys).set("shortName", "10v")}));
    const OpenedDataset opened = openWith(std::make_shared<GribReader>(path, DatasetOptions()));
    QVERIFY2(opened.dataset, opened.err.c_str());
    // The 120 is nx * ny, so the text has to change along with either of them.
    QVERIFY2(opened.out.find("- Grid: " + gridType.toStdString() + ", 120 points resampled onto ") != std::string::npos,
             opened.out.c_str());
    QVERIFY(opened.dataset->isGeographic());
    const GridGeometry *grid = opened.dataset->getGrid();
    // The first and last nodes are opposite corners of the raster, the south-west and the
    // north-east, so these two positions give its whole extent.
    const float x0 = grid->getPosition(0).x;
    const float y0 = grid->getPosition(0).y;
    const float x1 = grid->getPosition(grid->getNodeCount() - 1).x;
    const float y1 = grid->getPosition(grid->getNodeCount() - 1).y;
    QVERIFY2(x0 > west && x1 < east && y0 > south && y1 < north,
             qPrintable(QString("%1 .. %2 E, %3 .. %4 N").arg(x0).arg(x1).arg(y0).arg(y1)));
    bool ordered = false;
    const Texels texels = northwardRows(*opened.dataset, 0, ordered);
    QVERIFY(ordered);
    // The grid's outline fills a good part of its bounding box, not a sliver.
    QVERIFY2(texels.data > texels.columns * texels.rows / 3, qPrintable(QString::number(texels.data)));
}

void TestGribGrids::reducedGaussianCoversTheGlobe()
{
    // N = 32: rows of 20 points near the poles to 128 at the equator.
    const std::string path = file("reduced.grib2");
    std::vector<GribWriter> fields;
    // The sample's own values are kept, since this test only asks where there is data and not what
    // it is.
    for (const char *name : {"u", "v"}) {
        GribWriter field("reduced_gg_pl_32_grib2");
        field.set("shortName", name);
        fields.push_back(field);
    }
    QVERIFY(writeFields(path, fields));
    const OpenedDataset opened = openWith(std::make_shared<GribReader>(path, DatasetOptions()));
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY2(opened.out.find("- Grid: reduced_gg, ") != std::string::npos, opened.out.c_str());
    const GridGeometry *grid = opened.dataset->getGrid();
    const int columns = grid->getDimX();
    const int rows = grid->getDimY();
    // Every texel between the outermost rows has data, across the seam too.
    int gaps = 0;
    for (int row = 0; row < rows; ++row) {
        const float lat = grid->getPosition(row * columns).y;
        // Rows poleward of 85 degrees are left out, because the outermost Gaussian rows stop short
        // of the poles and texels beyond them need not have data.
        if (std::fabs(lat) > 85.0f)
            continue;
        for (int column = 0; column < columns; ++column) {
            if (std::isnan(opened.dataset->getChannel(0)->getValue(row * columns + column)))
                ++gaps;
        }
    }
    QCOMPARE(gaps, 0);
    // A raster nearly 360 degrees wide shows that the field was not cut at some longitude. The
    // bound leaves room for the last column not repeating the first.
    QVERIFY(grid->getPosition(columns - 1).x - grid->getPosition(0).x > 350.0f);
}

void TestGribGrids::gridRelativeWindTurnsEastAndNorth()
{
    // A wind of 10 m/s along the grid's x axis everywhere: on a Lambert grid
    // x points east only on the central meridian (10 E), and is turned by
    // n (lon - 10 E) clockwise elsewhere, n = sin 50 for a tangent cone at 50 N.
    const long nx = 25;
    const long ny = 20;
    const std::string path = file("lambert.grib2");
    // uvRelativeToGrid declares the components to be along the grid's axes; without it the reader
    // would have no reason to turn them. With u = 10 and v = 0 the whole result comes from the
    // turning.
    QVERIFY(writeFields(path, {lambert(nx, ny).set("uvRelativeToGrid", 1L).set("shortName", "u")
                                   .setValues(std::vector<double>(nx * ny, 10.0)),
                               lambert(nx, ny).set("uvRelativeToGrid", 1L).set("shortName", "v")
                                   .setValues(std::vector<double>(nx * ny, 0.0))}));
    const OpenedDataset opened = openWith(std::make_shared<GribReader>(path, DatasetOptions()));
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY2(opened.out.find("are relative to the grid's axes; turned to east and north.") != std::string::npos,
             opened.out.c_str());
    const GridGeometry *grid = opened.dataset->getGrid();
    const double n = std::sin(50.0 * degree);
    int checked = 0;
    double worst = 0.0;
    for (int k = 0; k < grid->getNodeCount(); ++k) {
        const float u = opened.dataset->getChannel(0)->getValue(k);
        const float v = opened.dataset->getChannel(1)->getValue(k);
        if (std::isnan(u) || std::isnan(v))
            continue;
        // At 30 E the turn is 0.766 * 20 = 15.3 degrees, so the wind should read u = 9.64 and v =
        // -2.64. The longitude has to lie on the same lap as 10 E: n is not a whole number, so
        // adding 360 to it would give a different angle.
        const double turn = n * (grid->getPosition(k).x - 10.0) * degree;
        // Keeps the length of the largest vector difference, which catches a wrong speed as well
        // as a wrong direction. The plus sign is there because the expected v is -10 sin(turn).
        worst = std::max(worst, std::hypot(u - 10.0 * std::cos(turn), v + 10.0 * std::sin(turn)));
        ++checked;
    }
    // Without this a raster of only NaN would pass, since worst would still be 0.
    QVERIFY(checked > 100);
    QVERIFY2(worst < 0.1, qPrintable(QString::number(worst)));
    // u and v as channels of their own are the turned components too.
    std::vector<std::vector<float>> values;
    QVERIFY(opened.dataset->getReader()->readTimestep(0, values));
    // Channels 0 and 1 are the velocity, and the file's variables start at 3, so 3 and 4 are u and
    // v again. Equality is exact because both should come from the same turned numbers; the NaN
    // case is separate because NaN never equals itself.
    for (std::size_t k = 0; k < values[0].size(); ++k) {
        QVERIFY(values[3][k] == values[0][k] || (std::isnan(values[3][k]) && std::isnan(values[0][k])));
        QVERIFY(values[4][k] == values[1][k] || (std::isnan(values[4][k]) && std::isnan(values[1][k])));
    }
}

// Stands in for QTEST_MAIN, so that this class can be run alongside others in one program; the
// result of execSelectedTests is passed on to the caller.
int runGribGridsTests(int argc, char **argv)
{
    TestGribGrids test;
    return execSelectedTests(&test, argc, argv);
}

#include "GribGridsTest.moc"
