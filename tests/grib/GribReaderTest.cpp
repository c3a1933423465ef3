/*
 * Tests GribReader from file to dataset: each test builds messages with computed values, writes
 * them to a temporary file, opens it and compares values, labels and report lines with what the
 * fixtures imply. Values encode where they came from, such as longitude, level, step or member, so
 * a wrong number tells which choice went wrong. Fields are often written out of order to show that
 * the reader sorts them. Channels 0 and 1 are the velocity and the file's variables follow from 3,
 * an offset that the channel numbers here rely on. The last test covers files and options that
 * must be refused.
 */
#include "GribFixtures.h"
#include "OpenedDataset.h"
#include "SelectedTests.h"
#include "dataset/Dataset.h"
#include "formats/FormatRegistry.h"
#include "formats/grib/GribReader.h"
#include "reader/ProcessReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The factor 1000 keeps longitude and latitude apart in one number: 12 E, 43 N gives 43012. A
// swapped axis or a mirrored row therefore gives a value that belongs to a different node.
double windU(double lon, double lat) { return lon + 1000.0 * lat; }
// Differs from windU at the nodes compared, so exchanged components show up: 12 E, 43 N gives -19.
double windV(double lon, double lat) { return 2.0 * lon - lat; }

// Takes the writer by value and returns it, so a temporary from regularField can be passed
// straight in. The level keys come after the short name because in ecCodes a short name such as
// 10u can set a level of its own, which would otherwise replace the one asked for.
GribWriter named(GribWriter field, const char *shortName, const char *typeOfLevel, long level)
{
    field.set("shortName", shortName).set("typeOfLevel", typeOfLevel).set("level", level);
    return field;
}

// Opens with the reader in this process; readsThroughTheReaderProcess goes through ProcessReader
// instead.
OpenedDataset openGrib(const std::string &path, const DatasetOptions &options = DatasetOptions())
{
    return openWith(std::make_shared<GribReader>(path, options));
}

// The value of channel k at node (column, row) of timestep 0, as the
// reader gives it (the dataset holds only the channels it shows).
float valueAt(const Dataset &dataset, int channel, int column, int row)
{
    std::vector<std::vector<float>> values;
    // An ordinary number is returned on failure rather than NaN, because the bitmap test expects
    // NaN at some nodes and would take a failed read for a gap. Column and row are not checked, so
    // they must lie inside the grid.
    if (!dataset.getReader()->readTimestep(0, values) || channel >= int(values.size()))
        return -12345.0f;
    // Row 0 is the southmost and columns run eastwards, whatever order the message used: with 5
    // columns, column 1 of row 1 is index 6.
    return values[std::size_t(channel)][std::size_t(row * dataset.getGrid()->getDimX() + column)];
}

} // namespace

// Lets a GribScanning travel in a QVariant, which addColumn and QFETCH need for the scanning
// column. The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(GribScanning)

class TestGribReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void valuesLandOnTheirNodes_data();
    void valuesLandOnTheirNodes();
    void readsThroughTheReaderProcess();
    void gaussianGlobalFieldWraps();
    void variablesLevelsAndNames();
    void membersAreTheFurtherDimension();
    void validityTimesInOrder();
    void bitmapPointsHoldNoData();
    void fieldsSharingOneMessage();
    void velocityByParameterOrNamed_data();
    void velocityByParameterOrNamed();
    void opensWithoutVelocity();
    void refusals_data();
    void refusals();

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::string file(const char *name) const { return QFile::encodeName(folder->filePath(name)).toStdString(); }
};

// Qt Test calls this before each test and each data row. The fixtures append to their files, so a
// file name used by several rows needs an empty folder each time.
void TestGribReader::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

// Each row pairs an edition with one scanning mode, and all of them expect the same node values.
// The single flags come first, so that a failure points to one flag before the combinations are
// considered.
void TestGribReader::valuesLandOnTheirNodes_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<GribScanning>("scanning");
    const GribScanning plain;
    GribScanning west = plain;
    west.iNegative = true;
    GribScanning north = plain;
    north.jPositive = true;
    GribScanning columns = plain;
    columns.jConsecutive = true;
    // The initialisers follow the order of the struct's fields: iNegative, jPositive,
    // jConsecutive, alternate. This one sets the first three and leaves alternate off; reordering
    // the fields would silently change what is tested.
    GribScanning everything{true, true, true, false};
    GribScanning alternate = plain;
    alternate.alternate = true;
    // Columns run one after another from the south, and every second one runs back. Alternate
    // scanning is tried with edition 2 only, since regularField writes its key for that edition
    // alone.
    GribScanning alternateColumns{false, true, true, true};
    QTest::newRow("GRIB 2, rows from the north") << 2 << plain;
    QTest::newRow("GRIB 1, rows from the north") << 1 << plain;
    QTest::newRow("east to west") << 2 << west;
    QTest::newRow("rows from the south") << 2 << north;
    QTest::newRow("GRIB 1, rows from the south") << 1 << north;
    QTest::newRow("columns consecutive") << 2 << columns;
    QTest::newRow("every flag") << 2 << everything;
    QTest::newRow("alternate rows run back") << 2 << alternate;
    QTest::newRow("alternate columns run back") << 2 << alternateColumns;
}

// The expected numbers do not depend on the scanning. The node at column 1, row 1 is 12 E, 43 N
// and must hold u = 43012 and v = -19; in the plain order it is point 11 of the message, because
// row 1 from the south is row 2 from the north and 2 * 5 + 1 = 11.
void TestGribReader::valuesLandOnTheirNodes()
{
    QFETCH(int, edition);
    QFETCH(GribScanning, scanning);
    const std::string path = file("scan.grib");
    // 5 x 4 points from 10 E, 40 N in steps of 2 and 3 degrees.
    QVERIFY(writeFields(path, {named(regularField(edition, 5, 4, 10.0, 40.0, 2.0, 3.0, scanning, windU), "u", "isobaricInhPa", 850),
                               named(regularField(edition, 5, 4, 10.0, 40.0, 2.0, 3.0, scanning, windV), "v", "isobaricInhPa", 850)}));
    const OpenedDataset opened = openGrib(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    const GridGeometry *grid = opened.dataset->getGrid();
    QCOMPARE(grid->getDimX(), 5);
    QCOMPARE(grid->getDimY(), 4);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column) {
            const double lon = 10.0 + 2.0 * column;
            const double lat = 40.0 + 3.0 * row;
            QCOMPARE(grid->getPosition(row * 5 + column).x, float(lon));
            QCOMPARE(grid->getPosition(row * 5 + column).y, float(lat));
            // QCOMPARE on floats accepts a relative difference of about 1e-5. Near 43012 that is
            // roughly 0.4, enough for rounding in the packed data and still less than the 2 that
            // separates neighbouring columns.
            QCOMPARE(valueAt(*opened.dataset, 0, column, row), float(windU(lon, lat)));
            QCOMPARE(valueAt(*opened.dataset, 1, column, row), float(windV(lon, lat)));
        }
    }
}

void TestGribReader::readsThroughTheReaderProcess()
{
    // Two levels, two steps; temperature on one level only, which leaves the other without data.
    const std::string path = file("levels.grib2");
    std::vector<GribWriter> fields;
    for (long step : {0L, 6L}) {
        for (long level : {500L, 850L}) {
            // Adding step and level makes each u field recognisable: at 2 E, 1 N the 500 hPa field
            // is 1502 at step 0 and 1508 at step 6.
            const auto shifted = [step, level](double lon, double lat) { return windU(lon, lat) + step + level; };
            fields.push_back(named(regularField(2, 4, 3, 0.0, 0.0, 1.0, 1.0, GribScanning(), shifted), "u", "isobaricInhPa", level).set("step", step));
            fields.push_back(named(regularField(2, 4, 3, 0.0, 0.0, 1.0, 1.0, GribScanning(), windV), "v", "isobaricInhPa", level).set("step", step));
        }
    }
    fields.push_back(named(regularField(2, 4, 3, 0.0, 0.0, 1.0, 1.0, GribScanning(), windV), "t", "isobaricInhPa", 500));
    QVERIFY(writeFields(path, fields));
    DatasetOptions options;
    // Levels are counted from the ground up, so index 0 is 850 hPa and index 1 is 500 hPa,
    // although 500 was written first.
    options.level = 1;
    const OpenedDataset opened = openWith(std::make_shared<ProcessReader>(FormatRegistry::Grib, path, options));
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY2(opened.out.find("- Level: index 1 of 'isobaricInhPa' (0 to 1), 500 hPa; choose another with --level K.\n")
                 != std::string::npos, opened.out.c_str());
    QCOMPARE(opened.dataset->getTimesteps(), 2);
    QCOMPARE(valueAt(*opened.dataset, 0, 2, 1), float(windU(2.0, 1.0) + 500.0));
    // Channels 3 and 4 are u and v, which makes temperature channel 5. It exists at 500 hPa, the
    // level chosen here, and its value is windV(2, 1) = 3.
    QCOMPARE(valueAt(*opened.dataset, 5, 2, 1), float(windV(2.0, 1.0)));
    std::vector<std::vector<float>> values;
    // The second timestep is step 6, so 506 is the level 500 plus the step 6. Index 1 * 4 + 2 is
    // row 1, column 2 of the four columns.
    QVERIFY(opened.dataset->getReader()->readTimestep(1, values));
    QCOMPARE(values[0][1 * 4 + 2], float(windU(2.0, 1.0) + 506.0));
    QCOMPARE(values[3][1 * 4 + 2], float(windU(2.0, 1.0) + 506.0));   // u as a channel of its own
    // Temperature was written without a step of 6, so at the second timestep its channel has to be
    // there but filled with NaN.
    QVERIFY(std::isnan(values[5][0]));
}

void TestGribReader::gaussianGlobalFieldWraps()
{
    // The sample is a global Gaussian grid of N = 32: 128 x 64 points.
    const std::string path = file("gaussian.grib2");
    std::vector<GribWriter> fields;
    for (const char *name : {"u", "v"}) {
        GribWriter field("regular_gg_pl_grib2");
        std::vector<double> values(128 * 64);
        for (std::size_t p = 0; p < values.size(); ++p)
            values[p] = double(p % 128) + 1000.0 * double(p / 128);   // column + 1000 x row from the north
        field.set("shortName", name).setValues(values);
        fields.push_back(field);
    }
    QVERIFY(writeFields(path, fields));
    const OpenedDataset opened = openGrib(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    const GridGeometry *grid = opened.dataset->getGrid();
    // One column more than the 128 in the message: the reader repeats the first at 360 E to close
    // the seam. The positions and indices below use 129 for that reason.
    QCOMPARE(grid->getDimX(), 129);
    QCOMPARE(grid->getDimY(), 64);
    QCOMPARE(grid->getPosition(128).x, 360.0f);
    // Gaussian latitudes of N = 32 lie symmetrically short of the poles.
    const float southmost = grid->getPosition(0).y;
    const float northmost = grid->getPosition(63 * 129).y;
    QVERIFY(southmost > -90.0f && southmost < -87.0f);
    // The dataset's row 63 is the northmost. Equal distances from the two poles show that no row
    // was lost or shifted on either side.
    QCOMPARE(northmost, -southmost);
    // 64 unevenly spaced rows: the spacing near the equator differs from the pole's.
    const float equator = grid->getPosition(32 * 129).y - grid->getPosition(31 * 129).y;
    // Rows 62 and 63 are the two nearest the north pole, while 31 and 32 lie on either side of the
    // equator. Evenly spaced latitudes would give the same difference for both pairs.
    const float pole = grid->getPosition(63 * 129).y - grid->getPosition(62 * 129).y;
    QVERIFY(std::fabs(equator - pole) > 1e-4f);
    QCOMPARE(valueAt(*opened.dataset, 0, 5, 63), 5.0f);          // the first row of the message is the northmost
    // Row 0 of the dataset is the last row of the message, row 63 counted from the north, so
    // column 5 holds 5 + 1000 * 63 = 63005.
    QCOMPARE(valueAt(*opened.dataset, 0, 5, 0), 63005.0f);
    QCOMPARE(valueAt(*opened.dataset, 0, 128, 10), valueAt(*opened.dataset, 0, 0, 10));   // the seam repeats 0 E
}

void TestGribReader::variablesLevelsAndNames()
{
    const std::string path = file("levels.grib2");
    std::vector<GribWriter> fields;
    // Builds a field that is value + lon + lat. The inner function copies value, so it stays valid
    // after the outer call returns. At the node compared below, 1 E, 1 N, each field reads its own
    // value plus 2.
    const auto level = [](double value) { return [value](double lon, double lat) { return value + lon + lat; }; };
    // The levels are neither rising nor falling in the file, so the order checked below can only
    // come from sorting. In file order index 1 would be 1000 hPa, not 850.
    for (long hPa : {500L, 1000L, 850L}) {
        fields.push_back(named(regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), level(hPa)), "u", "isobaricInhPa", hPa));
        fields.push_back(named(regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), level(-hPa)), "v", "isobaricInhPa", hPa));
        fields.push_back(named(regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), level(hPa / 10.0)), "t", "isobaricInhPa", hPa));
    }
    // Gives the short name t a second type of level, which is what makes its two channels carry
    // the type in their names. Being edition 1, it also mixes editions within one file.
    fields.push_back(named(regularField(1, 3, 2, 0, 0, 1, 1, GribScanning(), level(7)), "t", "surface", 0));
    for (long metres : {10L, 20L})
        fields.push_back(named(regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), level(metres)), "r", "heightAboveGround", metres));
    // A layer has two bounds, which named cannot express with its single level, so the keys are
    // set here directly.
    GribWriter soil = regularField(1, 3, 2, 0, 0, 1, 1, GribScanning(), level(3));
    soil.set("shortName", "st").set("typeOfLevel", "depthBelowLandLayer").set("topLevel", 0).set("bottomLevel", 10);
    fields.push_back(soil);
    QVERIFY(writeFields(path, fields));

    DatasetOptions options;
    options.level = 1;
    const OpenedDataset opened = openGrib(path, options);
    QVERIFY2(opened.dataset, opened.err.c_str());
    // Pressure from the ground up.
    QCOMPARE(opened.dataset->getLevelCount(), 3);
    QCOMPARE(opened.dataset->getLevelLabel(0), std::string("1000 hPa"));
    QCOMPARE(opened.dataset->getLevelLabel(1), std::string("850 hPa"));
    QCOMPARE(opened.dataset->getLevelLabel(2), std::string("500 hPa"));
    QVERIFY2(opened.out.find("- Level: index 1 of 'isobaricInhPa' (0 to 2), 850 hPa; choose another with --level K.\n")
                 != std::string::npos, opened.out.c_str());
    // A short name on two types of level carries its type; others their short name alone.
    QCOMPARE(opened.dataset->getChannelName(3), std::string("u"));
    QCOMPARE(opened.dataset->getChannelName(5), std::string("t (isobaricInhPa)"));
    QCOMPARE(opened.dataset->getChannelName(6), std::string("t (surface)"));
    QCOMPARE(opened.dataset->getChannelName(7), std::string("r"));
    QCOMPARE(opened.dataset->getChannelName(8), std::string("st"));
    QCOMPARE(opened.dataset->getChannelUnits(5), std::string("K"));
    // The level shown where a variable has the velocity's levels, else its first one from the ground.
    QCOMPARE(valueAt(*opened.dataset, 0, 1, 1), 852.0f);
    QCOMPARE(valueAt(*opened.dataset, 1, 1, 1), -848.0f);
    // Temperature shares the velocity's levels and follows the selection: 850 / 10 + 2 = 87.
    QCOMPARE(valueAt(*opened.dataset, 5, 1, 1), 87.0f);
    QCOMPARE(valueAt(*opened.dataset, 6, 1, 1), 9.0f);
    // Relative humidity has levels of another type, so index 1 does not apply to it. Its first
    // level from the ground is shown, 10 m, giving 12; following the index would give 22.
    QCOMPARE(valueAt(*opened.dataset, 7, 1, 1), 12.0f);
    QCOMPARE(valueAt(*opened.dataset, 8, 1, 1), 5.0f);
    // The report lists the levels as a meteorologist reads them, layers as a range.
    QVERIFY2(opened.out.find("- Variable r (Relative humidity, %): heightAboveGround 10 m, 20 m.\n") != std::string::npos,
             opened.out.c_str());
    QVERIFY2(opened.out.find("- Variable st (Soil temperature, K): depthBelowLandLayer 0\u201310 cm.\n") != std::string::npos, opened.out.c_str());
}

void TestGribReader::membersAreTheFurtherDimension()
{
    const std::string path = file("ensemble.grib2");
    std::vector<GribWriter> fields;
    // Written as 2, 0, 1, so index 2 is member 2 only once the members are sorted; in file order
    // it would be member 1. The field's value is the member number, which makes the difference
    // visible.
    for (long member : {2L, 0L, 1L}) {
        for (const char *name : {"10u", "10v"}) {
            GribWriter field = regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), [member](double, double) { return double(member); });
            // Template 1 comes first because the ensemble keys set after it belong to that
            // template and not to the sample's plain forecast.
            field.set("productDefinitionTemplateNumber", 1).set("typeOfEnsembleForecast", 3)
                .set("perturbationNumber", member).set("numberOfForecastsInEnsemble", 3).set("shortName", name);
            fields.push_back(field);
        }
    }
    QVERIFY(writeFields(path, fields));
    DatasetOptions options;
    // These winds have a single level, so the level option counts through the members instead.
    options.level = 2;
    const OpenedDataset opened = openGrib(path, options);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QCOMPARE(opened.dataset->getLevelCount(), 3);
    QCOMPARE(opened.dataset->getLevelLabel(0), std::string("member 0"));
    QVERIFY2(opened.out.find("- Level: index 2 of 'member' (0 to 2), member 2; choose another with --level K.\n")
                 != std::string::npos, opened.out.c_str());
    QCOMPARE(valueAt(*opened.dataset, 0, 0, 0), 2.0f);

    // With levels as well, the level is the selector and the member named.
    const std::string both = file("ensemble-levels.grib2");
    // The fields are replaced and the second file has a name of its own, as writing to the first
    // would append to the ensemble already there.
    fields.clear();
    for (long member : {4L, 3L}) {
        for (long hPa : {850L, 500L}) {
            for (const char *name : {"u", "v"}) {
                // Member and level can both be read from the value: member 3 at 850 hPa gives
                // 30850.
                GribWriter field = regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), [member, hPa](double, double) { return double(member * 10000 + hPa); });
                field.set("productDefinitionTemplateNumber", 1).set("typeOfEnsembleForecast", 3)
                    .set("perturbationNumber", member).set("numberOfForecastsInEnsemble", 5)
                    .set("shortName", name).set("typeOfLevel", "isobaricInhPa").set("level", hPa);
                fields.push_back(field);
            }
        }
    }
    QVERIFY(writeFields(both, fields));
    const OpenedDataset levels = openGrib(both);
    QVERIFY2(levels.dataset, levels.err.c_str());
    QCOMPARE(levels.dataset->getLevelCount(), 2);
    // The 3 is the number of the member shown and the 2 is how many the file holds, so the phrase
    // is not a position in a list. The 5 declared as the ensemble's size does not enter into it.
    QVERIFY2(levels.out.find("- Further dimensions shown at index 0: member (member 3 of 2).\n") != std::string::npos,
             levels.out.c_str());
    // No level was asked for, so index 0 applies to both dimensions: the lowest member, 3, and the
    // level nearest the ground, 850 hPa. Both come second in one order or the other if the file's
    // sequence of members or the values of pressure were simply followed.
    QCOMPARE(valueAt(*levels.dataset, 0, 0, 0), 30850.0f);
}

void TestGribReader::validityTimesInOrder()
{
    // An analysis at 00 and forecasts of 6 and 12 h, written out of order;
    // precipitation accumulated over 0-6 h is valid at its end.
    const std::string path = file("steps.grib2");
    std::vector<GribWriter> fields;
    for (long step : {12L, 0L, 6L}) {
        for (const char *name : {"u", "v"})
            fields.push_back(named(regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), [step](double, double) { return double(step); }), name, "isobaricInhPa", 850)
                                 .set("dataDate", 20240229L).set("dataTime", 1800L).set("step", step));
    }
    GribWriter rain = regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), [](double, double) { return 0.5; });
    // Template 8 describes a quantity over an interval and is set before the keys that give the
    // interval's start and end.
    rain.set("dataDate", 20240229L).set("dataTime", 1800L).set("productDefinitionTemplateNumber", 8)
        .set("shortName", "tp").set("stepType", "accum").set("startStep", 0L).set("endStep", 6L);
    fields.push_back(rain);
    QVERIFY(writeFields(path, fields));
    const OpenedDataset opened = openGrib(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    // Still 3: the rain's interval ends at 6 h, a time the wind already has. A validity time of
    // its own would have added a timestep.
    QCOMPARE(opened.dataset->getTimesteps(), 3);
    QCOMPARE(opened.dataset->getTimestepLabel(0), std::string("2024-02-29 18:00"));
    QCOMPARE(opened.dataset->getTimestepLabel(1), std::string("2024-03-01 00:00"));
    QCOMPARE(opened.dataset->getTimestepLabel(2), std::string("2024-03-01 06:00"));
    QVERIFY2(opened.out.find("- Reference time: 2024-02-29 18:00.\n") != std::string::npos, opened.out.c_str());
    QVERIFY2(opened.out.find("- Time: 3 timesteps, valid 2024-02-29 18:00 to 2024-03-01 06:00.\n") != std::string::npos,
             opened.out.c_str());
    std::vector<std::vector<float>> values;
    QVERIFY(opened.dataset->getReader()->readTimestep(1, values));
    QCOMPARE(values[0][0], 6.0f);
    // Channel 5 is the rain, after u and v at 3 and 4. It appears at the second timestep, the end
    // of its interval, and the check below shows that it does not appear at the start.
    QCOMPARE(values[5][0], 0.5f);
    QVERIFY(opened.dataset->getReader()->readTimestep(0, values));
    QVERIFY(std::isnan(values[5][0]));   // no precipitation at the analysis time
}

void TestGribReader::bitmapPointsHoldNoData()
{
    const std::string path = file("bitmap.grib1");
    // The same number is written out in the function below, which does not capture this constant;
    // both have to change together. Ordinary values here are at most 3 + 2 = 5, so none can be
    // mistaken for it.
    const double missing = 9999.0;
    std::vector<GribWriter> fields;
    for (const char *name : {"u", "v"}) {
        // Every third point is missing.
        GribWriter field = regularField(1, 4, 3, 0, 0, 1, 1, GribScanning(), [](double lon, double lat) {
            // lon + 4 * (2 - lat) is the point's position in the message, four to a row from the
            // north. Positions 0, 3, 6 and 9 of the twelve are left out, which is where the count
            // of 4 at the end comes from.
            return int(lon + 4 * (2 - lat)) % 3 == 0 ? 9999.0 : lon + lat;
        });
        field.set("bitmapPresent", 1L).set("missingValue", missing).set("shortName", name);
        fields.push_back(field);
    }
    QVERIFY(writeFields(path, fields));
    const OpenedDataset opened = openGrib(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    int gaps = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            const float value = valueAt(*opened.dataset, 0, column, row);
            // The row is turned round as in the fixture, since the dataset counts rows from the
            // south: position 3 is column 3 of row 2, and position 9 is column 1 of row 0.
            if (int(column + 4 * (2 - row)) % 3 == 0) {
                QVERIFY(std::isnan(value));
                ++gaps;
            } else {
                QCOMPARE(value, float(column + row));
            }
        }
    }
    // Guards the loop itself: if its condition never held, the NaN checks would not have run at
    // all.
    QCOMPARE(gaps, 4);
}

void TestGribReader::fieldsSharingOneMessage()
{
    // NCEP writes u and v as two fields of one message.
    const std::string path = file("together.grib2");
    std::string error;
    const GribWriter u = named(regularField(2, 4, 3, 0, 0, 1, 1, GribScanning(), windU), "u", "isobaricInhPa", 250);
    const GribWriter v = named(regularField(2, 4, 3, 0, 0, 1, 1, GribScanning(), windV), "v", "isobaricInhPa", 250);
    // Writes both fields into a single message, where writeFields would make one message for each.
    // A reader that took only the first field of a message would find u and miss v.
    QVERIFY2(GribWriter::appendTogether(path, {u, v}, error), error.c_str());
    // A message of its own after the shared one, so that channel 5 shows that reading goes on
    // correctly past a message with several fields.
    QVERIFY(writeFields(path, {named(regularField(2, 4, 3, 0, 0, 1, 1, GribScanning(), windV), "t", "isobaricInhPa", 250)}));
    const OpenedDataset opened = openGrib(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QCOMPARE(valueAt(*opened.dataset, 0, 3, 2), float(windU(3, 2)));
    QCOMPARE(valueAt(*opened.dataset, 1, 3, 2), float(windV(3, 2)));
    QCOMPARE(valueAt(*opened.dataset, 5, 1, 0), float(windV(1, 0)));
}

void TestGribReader::velocityByParameterOrNamed_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("velocityLine");
    // The file holds two complete pairs. 10u and 10v are expected as the velocity although 100u
    // and 100v stand before them, and the pair not taken is offered in the report. The last row
    // joins two variables that are no pair by name, which an explicit choice allows.
    QTest::newRow("found") << "" << "- Velocity: 10u, 10v.\n- Other velocity pairs (choose with --velocity U,V): 100u,100v.\n";
    QTest::newRow("named") << "100u,100v" << "- Velocity: 100u, 100v (chosen).\n";
    QTest::newRow("any two") << "2t,10v" << "- Velocity: 2t, 10v (chosen).\n";
}

void TestGribReader::velocityByParameterOrNamed()
{
    QFETCH(QString, chosen);
    QFETCH(QString, velocityLine);
    const std::string path = file("pairs.grib2");
    std::vector<GribWriter> fields;
    // The 10 m components are written last and with v before u, so the result cannot come from the
    // order in the file.
    for (const char *name : {"2t", "100u", "100v", "10v", "10u"}) {
        GribWriter field = regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), [](double lon, double) { return lon; });
        field.set("shortName", name);
        fields.push_back(field);
    }
    QVERIFY(writeFields(path, fields));
    DatasetOptions options;
    if (!chosen.isEmpty()) {
        // Splits at the comma: "100u,100v" gives 100u for the first component and 100v for the
        // second. With nothing chosen both options keep their defaults and the reader looks for a
        // pair itself.
        options.velocityU = chosen.section(',', 0, 0).toStdString();
        options.velocityV = chosen.section(',', 1, 1).toStdString();
    }
    const OpenedDataset opened = openGrib(path, options);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY2(opened.out.find(velocityLine.toStdString()) != std::string::npos, opened.out.c_str());
}

void TestGribReader::opensWithoutVelocity()
{
    const std::string path = file("scalars.grib2");
    // Temperature and pressure form no velocity pair, so the file must still open, with its
    // variables as plain channels.
    QVERIFY(writeFields(path, {regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), windU).set("shortName", "2t"),
                               regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), windV).set("shortName", "msl")}));
    const OpenedDataset opened = openGrib(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY(!opened.dataset->getReader()->hasVelocity());
    QVERIFY2(opened.out.find("- The dataset has no velocity: arrows and streamlines are off; choose a pair with "
                             "--velocity U,V.\n") != std::string::npos, opened.out.c_str());
    QCOMPARE(opened.dataset->getReader()->velocityPairCandidates(), std::vector<std::string>({"2t", "msl"}));
    // The numbering does not move up when there is no velocity: variables still start at 3, so 4
    // is msl, the second one, with windV(2, 1) = 3.
    QCOMPARE(valueAt(*opened.dataset, 4, 2, 1), float(windV(2, 1)));
}

// kind selects the branch of refusals that prepares the file and options, and line is the reason
// expected at the end of the error. A new kind needs a branch there, since an unknown one falls
// through to the file that is cut in half.
void TestGribReader::refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("spherical harmonics") << "sh"
        << "its grid type 'sh' (spherical harmonics) gives no positions for its points, which cannot be shown.";
    QTest::newRow("named pair absent") << "named"
        << "it has no variables 'a' and 'b' that can hold a velocity; candidates: 2t, msl.";
    QTest::newRow("level out of range") << "level" << "level 3 is not one of 'isobaricInhPa' (0 to 1).";
    QTest::newRow("no GRIB inside") << "text" << "it holds no GRIB message.";
    QTest::newRow("cut short") << "cut" << "its messages are cut short or damaged; none can be read.";
}

void TestGribReader::refusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    const std::string path = file("refused.grib2");
    DatasetOptions options;
    if (kind == "sh") {
        // The sample is used with its own grid and values; only the short names are set, so that
        // the refusal concerns the grid type and not an absent velocity.
        QVERIFY(writeFields(path, {GribWriter("sh_pl_grib2").set("shortName", "u"), GribWriter("sh_pl_grib2").set("shortName", "v")}));
    } else if (kind == "named") {
        QVERIFY(writeFields(path, {regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), windU).set("shortName", "2t"),
                                   regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), windU).set("shortName", "msl")}));
        options.velocityU = "a";
        options.velocityV = "b";
    } else if (kind == "level") {
        std::vector<GribWriter> fields;
        for (long hPa : {850L, 500L}) {
            fields.push_back(named(regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), windU), "u", "isobaricInhPa", hPa));
            fields.push_back(named(regularField(2, 3, 2, 0, 0, 1, 1, GribScanning(), windV), "v", "isobaricInhPa", hPa));
        }
        QVERIFY(writeFields(path, fields));
        // Two levels give indices 0 and 1, so 3 is out of range and the message has to quote the
        // range that exists.
        options.level = 3;
    } else {
        QFile out(QString::fromStdString(path));
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (kind == "text") {
            // The file stays open here; the text is flushed when out goes out of scope at the end
            // of this branch, before the reader opens it.
            out.write("not a forecast\n");
        } else {
            // Closed while still empty, because writeFields opens the path itself and appends the
            // message to it.
            out.close();
            QVERIFY(writeFields(path, {regularField(2, 30, 20, 0, 0, 1, 1, GribScanning(), windU).set("shortName", "u")}));
            // ReadWrite keeps the contents, whereas WriteOnly alone would empty the file and leave
            // nothing to cut. Half of a single message of 600 points remains, so there is a
            // beginning but no complete message to read.
            QVERIFY(out.open(QIODevice::ReadWrite));
            QVERIFY(out.resize(out.size() / 2));
        }
    }
    const OpenedDataset opened = openGrib(path, options);
    QVERIFY(!opened.dataset);
    // Compares the whole text, path and closing blank line included, so a further message or a
    // second reason would fail the test as well.
    QCOMPARE(QString::fromStdString(opened.err), "+ Error reading GRIB file:" + QString::fromStdString(path) + ": " + line + "\n\n");
}

// Lets a common program run this class with its own arguments, in place of a main function
// generated by QTEST_MAIN.
int runGribReaderTests(int argc, char **argv)
{
    TestGribReader test;
    return execSelectedTests(&test, argc, argv);
}

#include "GribReaderTest.moc"
