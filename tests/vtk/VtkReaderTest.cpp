// VTK files of every kind as datasets: values at the grid's nodes against
// the analytic fields they were written from, cell values over their cells,
// the velocity rule, time series, cutting planes through a volume, and the
// same values through the reader process.
#include "ConsoleCapture.h"
#include "SameBits.h"
#include "SelectedTests.h"
#include "VtkFixtures.h"
#include "dataset/Dataset.h"
#include "dataset/GridGeometry.h"
#include "dataset/ResampledMesh.h"
#include "formats/FormatRegistry.h"
#include "formats/vtk/VtkReader.h"
#include "reader/ProcessReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

namespace {

double linear(double x, double y, double) { return 3.0 * x - 2.0 * y + 1.0; }

// A reader opened on path with its grid and the values of timestep.
struct Opened
{
    std::unique_ptr<VtkReader> reader;
    GridGeometry grid;
    std::vector<std::vector<float>> values;
    std::string out;
    std::string err;
    bool ok = false;
};

std::unique_ptr<Opened> openVtk(const std::string &path, const DatasetOptions &options = DatasetOptions(),
                                int timestep = 0)
{
    auto opened = std::make_unique<Opened>();
    VtkReader::Kind kind = VtkReader::Kind::VtkFile;
    if (!VtkReader::recogniseBytes(path, kind))
        VtkReader::recogniseName(path, kind);
    opened->reader = std::make_unique<VtkReader>(kind, path, options);
    ConsoleCapture console;
    opened->ok = opened->reader->open(opened->grid) && opened->reader->readTimestep(timestep, opened->values);
    opened->out = console.out();
    opened->err = console.err();
    return opened;
}

int channelNamed(const VtkReader &reader, const std::string &name)
{
    for (int k = 0; k < reader.channelCount(); ++k) {
        if (reader.channelName(k) == name)
            return k;
    }
    return -1;
}

// Nodes where channel holds data; each must be within tolerance of expected(x, y).
int checkAgainst(const Opened &opened, int channel, const std::function<double(double, double)> &expected,
                 double tolerance)
{
    int checked = 0;
    const std::vector<float> &values = opened.values[std::size_t(channel)];
    for (int n = 0; n < opened.grid.getNodeCount(); ++n) {
        if (std::isnan(values[std::size_t(n)]))
            continue;
        const double x = opened.grid.getPositionX(n);
        const double y = opened.grid.getPositionY(n);
        const double want = expected(x, y);
        if (std::fabs(values[std::size_t(n)] - want) > tolerance) {
            qWarning("node %d at (%g, %g): %g, expected %g", n, x, y, double(values[std::size_t(n)]), want);
            return -1;
        }
        ++checked;
    }
    return checked;
}

} // namespace

class TestVtkReader : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(folder.isValid()); }

    void pointDataOnEveryKindOfDataSet_data();
    void pointDataOnEveryKindOfDataSet();
    void cellDataStaysOnItsCell();
    void velocityRule_data();
    void velocityRule();
    void seriesTimesteps();
    void cuttingPlanes();
    void recognisedByBytesThenName_data();
    void recognisedByBytesThenName();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void sameValuesThroughTheReaderProcess();
    void sampleWakeOpens();
    void ensightCase();

private:
    std::string dir() const { return QFile::encodeName(folder.path()).toStdString(); }
    QTemporaryDir folder;
};

void TestVtkReader::pointDataOnEveryKindOfDataSet_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("resampled");   // onto a raster, else the grid itself
    QTest::addColumn<int>("minimumNodes"); // nodes with data the picture shows at least
    QTest::newRow("image") << ".vti" << false << 231;
    QTest::newRow("rectilinear grid") << ".vtr" << false << 231;
    QTest::newRow("sheared structured grid") << ".vts" << true << 150;
    QTest::newRow("triangles") << ".vtu" << true << 200;
    QTest::newRow("polygons") << ".vtp" << true << 200;
    QTest::newRow("legacy file") << ".vtk" << true << 200;
    QTest::newRow("blocks merged") << ".vtm" << true << 200;
}

void TestVtkReader::pointDataOnEveryKindOfDataSet()
{
    QFETCH(QString, extension);
    QFETCH(bool, resampled);
    QFETCH(int, minimumNodes);
    const std::string path = extension == ".vtm" ? VtkFixtures::writeBlocks(dir(), linear)
                                                 : VtkFixtures::writeAnalytic(dir(), extension.toStdString(), linear);
    const auto opened = openVtk(path);
    QVERIFY2(opened->ok, opened->err.c_str());
    QCOMPARE(opened->err, std::string());
    QCOMPARE(bool(opened->reader->resampledMesh()), resampled);
    const VtkReader &reader = *opened->reader;
    QCOMPARE(reader.channelName(0), std::string("U_x"));
    QCOMPARE(reader.channelName(1), std::string("U_y"));
    const int f = channelNamed(reader, "f");
    const int speed = channelNamed(reader, "U");
    QVERIFY(f >= 3 && speed >= 3);
    // No component of U beside the velocity's, and no z of a flat field.
    QCOMPARE(channelNamed(reader, "U_z"), -1);
    // Linear fields come through any interpolation within cells exactly (to float precision).
    QVERIFY(checkAgainst(*opened, f, [](double x, double y) { return linear(x, y, 0); }, 2e-5) >= minimumNodes);
    QVERIFY(checkAgainst(*opened, 0, [](double, double y) { return y; }, 1e-5) >= minimumNodes);
    QVERIFY(checkAgainst(*opened, 1, [](double x, double) { return -x; }, 1e-5) >= minimumNodes);
    QVERIFY(checkAgainst(*opened, speed, [](double x, double y) { return std::hypot(x, y); }, 0.08) >= minimumNodes);
    if (resampled) {
        // The file's own mesh answers probes exactly at its points.
        const auto &mesh = *reader.resampledMesh();
        std::vector<float> nodeValues(std::size_t(mesh.mesh().nodeCount()));
        for (int n = 0; n < mesh.mesh().nodeCount(); ++n)
            nodeValues[std::size_t(n)] = float(linear(mesh.mesh().x()[std::size_t(n)], mesh.mesh().y()[std::size_t(n)], 0));
        const MeshSample sample = mesh.probe(0.7, 0.35);
        QVERIFY(sample.found());
        QVERIFY(std::fabs(sample.interpolate(nodeValues.data()) - linear(0.7, 0.35, 0)) < 1e-5);
    }
}

void TestVtkReader::cellDataStaysOnItsCell()
{
    const auto opened = openVtk(VtkFixtures::writeCellData(dir(), linear));
    QVERIFY2(opened->ok, opened->err.c_str());
    // No vector array: the velocity is zero, and the console says how to name one.
    QVERIFY(opened->out.find("- The dataset has no velocity (vector arrays: none)") != std::string::npos);
    QVERIFY(!opened->reader->hasVelocity());
    const int index = channelNamed(*opened->reader, "cellIndex");
    QVERIFY(index >= 3);
    const ResampledMesh &mesh = *opened->reader->resampledMesh();
    // Each texel shows the value of the cell it lies in: a whole cell index,
    // the one of the cell the mesh finds there.
    int checked = 0;
    for (int n = 0; n < opened->grid.getNodeCount(); ++n) {
        const float value = opened->values[std::size_t(index)][std::size_t(n)];
        if (std::isnan(value))
            continue;
        const MeshSample sample = mesh.probe(opened->grid.getPositionX(n), opened->grid.getPositionY(n),
                                             Mesh::ValueLocation::Cells);
        QVERIFY(sample.found());
        if (sample.count == 1 && std::fabs(sample.weights[0] - 1.0) < 1e-12 && value == float(sample.indices[0]))
            ++checked;
    }
    QVERIFY(checked > opened->grid.getNodeCount() / 2);
    // A point inside lower triangle 2 * (i + 20 j) of image cell (i, j) = (4, 3): x in (0.4, 0.5), y below the diagonal.
    const MeshSample inside = mesh.probe(0.48, 0.31, Mesh::ValueLocation::Cells);
    QVERIFY(inside.found());
    QCOMPARE(inside.indices[0], 2 * (4 + 20 * 3));
    QCOMPARE(opened->values[0], std::vector<float>(opened->values[0].size(), 0.0f));
}

void TestVtkReader::velocityRule_data()
{
    QTest::addColumn<QString>("arrayName");
    QTest::addColumn<QString>("named");          // --velocity as the user gives it
    QTest::addColumn<QString>("velocityX");      // the name of channel 0, empty: refused
    QTest::newRow("U") << "U" << "" << "U_x";
    QTest::newRow("velocity") << "velocity" << "" << "velocity_x";
    QTest::newRow("vel") << "vel" << "" << "vel_x";
    QTest::newRow("V") << "V" << "" << "V_x";
    QTest::newRow("none of the names") << "wind" << "" << "Velocity x";
    QTest::newRow("named vector") << "wind" << "wind" << "wind_x";
    QTest::newRow("named scalars") << "wind" << "f,f" << "f";
    QTest::newRow("named components") << "wind" << "wind_x,wind_y" << "wind_x";
    QTest::newRow("named array missing") << "wind" << "flow" << "";
    QTest::newRow("named scalar is a vector") << "wind" << "wind,f" << "";
}

void TestVtkReader::velocityRule()
{
    QFETCH(QString, arrayName);
    QFETCH(QString, named);
    QFETCH(QString, velocityX);
    const std::string path = VtkFixtures::writeAnalytic(dir(), ".vti", linear, arrayName.toStdString());
    DatasetOptions options;
    const QStringList names = named.split(',', Qt::SkipEmptyParts);
    if (!names.isEmpty())
        options.velocityU = names[0].toStdString();
    if (names.size() > 1)
        options.velocityV = names[1].toStdString();
    const auto opened = openVtk(path, options);
    if (velocityX.isEmpty()) {
        QVERIFY(!opened->ok);
        QVERIFY2(opened->err.compare(0, 26, "+ Error reading VTK file:" + path.substr(0, 1)) == 0, opened->err.c_str());
        QVERIFY(opened->err.find(names[0].toStdString()) != std::string::npos);
        return;
    }
    QVERIFY2(opened->ok, opened->err.c_str());
    QCOMPARE(QString::fromStdString(opened->reader->channelName(0)), velocityX);
    QCOMPARE(opened->reader->hasVelocity(), velocityX != "Velocity x");
    // The vector array is the one pair the window offers.
    QCOMPARE(opened->reader->velocityPairs().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(opened->reader->velocityPairs().front().first), arrayName + "_x");
    if (velocityX == "Velocity x")
        QCOMPARE(opened->values[0], std::vector<float>(opened->values[0].size(), 0.0f));
    else if (velocityX.endsWith("_x"))
        QVERIFY(checkAgainst(*opened, 0, [](double, double y) { return y; }, 1e-6) == 231);
    else
        QVERIFY(checkAgainst(*opened, 1, [](double x, double y) { return linear(x, y, 0); }, 2e-5) == 231);
}

void TestVtkReader::seriesTimesteps()
{
    const std::string path = VtkFixtures::writeSeries(dir(), linear);
    const auto opened = openVtk(path, DatasetOptions(), 3);
    QVERIFY2(opened->ok, opened->err.c_str());
    const VtkReader &reader = *opened->reader;
    QCOMPARE(reader.declaredTimesteps(), 5);
    QCOMPARE(reader.timestepLabel(0), std::string("0"));
    QCOMPARE(reader.timestepLabel(3), std::string("1.5"));
    QVERIFY(reader.timestepName(4).find("series_4.vtu") != std::string::npos);
    const int f = channelNamed(reader, "f");
    QVERIFY(checkAgainst(*opened, f, [](double x, double y) { return linear(x, y, 0) + 30.0; }, 5e-5) > 200);
    std::vector<std::vector<float>> first;
    QVERIFY(reader.readTimestep(0, first));
    std::vector<std::vector<float>> again;
    QVERIFY(reader.readTimestep(0, again));
    QVERIFY(sameBits(first[std::size_t(f)], again[std::size_t(f)]));
    // A timestep whose file went is unreadable, the others stay readable.
    QVERIFY(QFile::remove(QString::fromStdString(dir() + "/series_2.vtu")));
    std::vector<std::vector<float>> gone;
    QVERIFY(!reader.readTimestep(2, gone));
    QVERIFY(reader.readTimestep(4, gone));
}

void TestVtkReader::cuttingPlanes()
{
    const std::string path = VtkFixtures::writeVolume(dir(), [](double x, double y, double z) { return x + y + z * z; });
    for (int level : {0, 7, 19}) {
        DatasetOptions options;
        options.level = level;
        const auto opened = openVtk(path, options);
        QVERIFY2(opened->ok, opened->err.c_str());
        const VtkReader &reader = *opened->reader;
        QCOMPARE(reader.levelCount(), 20);
        QCOMPARE(reader.shownLevel(), level);
        const double z = (level + 0.5) * 4.0 / 20.0;
        QCOMPARE(QString::fromStdString(reader.levelLabel(level)), QString("z = %1").arg(z));
        QVERIFY(opened->out.find("- Level: plane " + std::to_string(level) + " of 20") != std::string::npos);
        // Along z the cut interpolates linearly between the image's planes 0.5 apart.
        const double below = std::floor(z / 0.5) * 0.5;
        const double zz = below * below + (z - below) / 0.5 * ((below + 0.5) * (below + 0.5) - below * below);
        const int f = channelNamed(reader, "f");
        QVERIFY(checkAgainst(*opened, f, [zz](double x, double y) { return x + y + zz; }, 1e-4) > 40);
        // The in-plane velocity; its normal component is a channel of its own.
        QVERIFY(checkAgainst(*opened, 0, [z](double, double) { return 1.0 + z; }, 1e-4) > 40);
        QVERIFY(checkAgainst(*opened, 1, [z](double, double) { return 2.0 * z; }, 1e-4) > 40);
        const int normal = channelNamed(reader, "U_z");
        QVERIFY(normal >= 3);
        QVERIFY(checkAgainst(*opened, normal, [](double, double) { return 5.0; }, 1e-5) > 40);
    }
    DatasetOptions beyond;
    beyond.level = 20;
    const auto refused = openVtk(path, beyond);
    QVERIFY(!refused->ok);
    QVERIFY2(refused->err.find("level 20 is not one of its 20 cutting planes (0 to 19)") != std::string::npos,
             refused->err.c_str());
    // A flat file has no levels.
    DatasetOptions flat;
    flat.level = 1;
    QVERIFY(!openVtk(VtkFixtures::writeAnalytic(dir(), ".vtu", linear), flat)->ok);
}

void TestVtkReader::recognisedByBytesThenName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    QTest::newRow("XML under any name") << "result.dat" << QByteArray("<?xml version=\"1.0\"?>\n<VTKFile type=\"UnstructuredGrid\">") << int(FormatRegistry::Vtk);
    QTest::newRow("legacy") << "result" << QByteArray("# vtk DataFile Version 3.0\n") << int(FormatRegistry::Vtk);
    QTest::newRow("collection") << "steps.xml" << QByteArray("<VTKFile type=\"Collection\" version=\"0.1\">") << int(FormatRegistry::Vtk);
    QTest::newRow("OpenFOAM dictionary") << "dict" << QByteArray("/*--*/\nFoamFile\n{\n    version 2.0;\n}\n") << int(FormatRegistry::OpenFoam);
    QTest::newRow("empty .foam") << "case.foam" << QByteArray() << int(FormatRegistry::OpenFoam);
    QTest::newRow("EnSight case") << "flow.txt" << QByteArray("# written by a solver\nFORMAT\ntype: ensight gold\n") << int(FormatRegistry::EnSight);
    QTest::newRow("Fluent by name") << "wing.cas" << QByteArray("(0 \"fluent\")") << int(FormatRegistry::Fluent);
    QTest::newRow("ADF CGNS") << "x.bin" << QByteArray("@(#)ADF Database Version A02011>") << int(FormatRegistry::Cgns);
    QTest::newRow("HDF5 CGNS") << "x.bin" << QByteArray("\x89HDF\r\n\x1a\n....CGNSLibraryVersion", 30) << int(FormatRegistry::Cgns);
    QTest::newRow("HDF5 without CGNS is NetCDF") << "x.bin" << QByteArray("\x89HDF\r\n\x1a\n........", 16) << int(FormatRegistry::Netcdf);
    QTest::newRow("damaged .vtu by name") << "broken.vtu" << QByteArray("garbage") << int(FormatRegistry::Vtk);
    QTest::newRow("grid file") << "flow.gri" << QByteArray("SOMETHING") << int(FormatRegistry::GridFile);
}

void TestVtkReader::recognisedByBytesThenName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(int(FormatRegistry::recognise(QFile::encodeName(file.fileName()).toStdString())), format);
}

void TestVtkReader::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::newRow("XML cut short") << QByteArray("<?xml version=\"1.0\"?>\n<VTKFile type=\"UnstructuredGrid\" version=\"0.1\">\n<UnstructuredGrid><Piece NumberOfPoints=\"3\"") << ".vtu";
    QTest::newRow("legacy with no points") << QByteArray("# vtk DataFile Version 3.0\nx\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 5 float\n1 2\n") << ".vtk";
    QTest::newRow("collection of a missing file") << QByteArray("<VTKFile type=\"Collection\"><Collection><DataSet timestep=\"0\" file=\"gone.vtu\"/></Collection></VTKFile>") << ".pvd";
    QTest::newRow("collection of nothing") << QByteArray("<VTKFile type=\"Collection\"><Collection></Collection></VTKFile>") << ".pvd";
}

void TestVtkReader::damagedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    const std::string path = dir() + "/damaged" + extension.toStdString();
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    const auto opened = openVtk(path);
    QVERIFY(!opened->ok);
    // One refusal line and its blank line, nothing of VTK's own.
    QVERIFY2(opened->err.compare(0, 26 + path.size(), "+ Error reading VTK file:" + path + ":") == 0, opened->err.c_str());
    QCOMPARE(std::count(opened->err.begin(), opened->err.end(), '\n'), 2L);
}

void TestVtkReader::sameValuesThroughTheReaderProcess()
{
    const std::string path = VtkFixtures::writeSeries(dir(), linear);
    const auto here = openVtk(path, DatasetOptions(), 1);
    QVERIFY(here->ok);
    QCOMPARE(FormatRegistry::recognise(path), FormatRegistry::Vtk);
    Dataset dataset;
    {
        ConsoleCapture console;
        QVERIFY(dataset.open(std::make_shared<ProcessReader>(FormatRegistry::Vtk, path, DatasetOptions())));
    }
    QCOMPARE(dataset.getTimesteps(), 5);
    QCOMPARE(dataset.getTimestepLabel(4), std::string("2"));
    QCOMPARE(dataset.getGrid()->getColumnXs(), here->grid.getColumnXs());
    std::vector<std::vector<float>> there;
    QVERIFY(dataset.getReader()->readTimestep(1, there));
    QCOMPARE(there.size(), here->values.size());
    for (std::size_t k = 0; k < there.size(); ++k)
        QVERIFY(sameBits(there[k], here->values[k]));
}

void TestVtkReader::sampleWakeOpens()
{
    const QByteArray folder = qgetenv("ONDREVO_DAT_DIR");
    QVERIFY2(!folder.isEmpty(), "ONDREVO_DAT_DIR is not set");
    const std::string path = folder.toStdString() + "/cylinder_wake.pvd";
    Dataset dataset;
    ConsoleCapture console;
    QVERIFY(dataset.open(std::make_shared<ProcessReader>(FormatRegistry::recognise(path), path, DatasetOptions())));
    console.stop();
    QCOMPARE(dataset.getTimesteps(), 20);
    QCOMPARE(dataset.getTimestepLabel(19), std::string("1.9"));
    QCOMPARE(dataset.getChannelName(0), std::string("U_x"));
    QVERIFY(console.out().find("- Channels: U, U_x, U_y, p, vorticity.") != std::string::npos);
    // Far upstream the stream is undisturbed: (1, 0), and no data inside the cylinder.
    const GridGeometry &grid = *dataset.getGrid();
    const auto nodeAt = [&](float x, float y) {
        const std::vector<float> &xs = grid.getColumnXs();
        const std::vector<float> &ys = grid.getRowYs();
        const int i = int(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());
        const int j = int(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin());
        return grid.getIndex(i, j);
    };
    QVERIFY(std::fabs(dataset.getChannel(0)->getValue(nodeAt(-5.0f, 0.0f)) - 1.0f) < 0.05f);
    QVERIFY(std::fabs(dataset.getChannel(1)->getValue(nodeAt(-5.0f, 0.0f))) < 0.05f);
    QVERIFY(std::isnan(dataset.getChannel(0)->getValue(nodeAt(0.0f, 0.0f))));
}

void TestVtkReader::ensightCase()
{
    const std::string path = VtkFixtures::writeEnSight(dir(), linear);
    QCOMPARE(FormatRegistry::recognise(path), FormatRegistry::EnSight);
    DatasetOptions options;
    options.velocityU = "U_n";
    const auto opened = openVtk(path, options, 1);
    QVERIFY2(opened->ok, opened->err.c_str());
    const VtkReader &reader = *opened->reader;
    QCOMPARE(reader.declaredTimesteps(), 2);
    QCOMPARE(reader.timestepLabel(1), std::string("1"));
    QCOMPARE(reader.channelName(0), std::string("U_n_x"));
    const int f = channelNamed(reader, "f_n");
    QVERIFY(f >= 3);
    QVERIFY(checkAgainst(*opened, f, [](double x, double y) { return linear(x, y, 0) + 10.0; }, 5e-5) > 200);
    QVERIFY(checkAgainst(*opened, 0, [](double, double y) { return y; }, 1e-5) > 200);
}

int runVtkReaderTests(int argc, char **argv)
{
    TestVtkReader test;
    return execSelectedTests(&test, argc, argv);
}

#include "VtkReaderTest.moc"
