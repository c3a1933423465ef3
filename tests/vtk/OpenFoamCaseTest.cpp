// OpenFOAM cases: a 2-D case one cell thick, reconstructed or decomposed,
// opened by its .foam file, its controlDict or its folder; the time folders
// are the timesteps, and each cell's value lies over the cell.
#include "ConsoleCapture.h"
#include "FoamCaseWriter.h"
#include "SameBits.h"
#include "SelectedTests.h"
#include "dataset/GridGeometry.h"
#include "dataset/ResampledMesh.h"
#include "formats/FormatRegistry.h"
#include "formats/vtk/VtkReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <fstream>
#include <memory>

namespace {

// 3 x 2 cells of unequal sizes over [0, 1.5] x [0, 2].
const double columnXs[] = {0.0, 0.4, 1.0, 1.5};
const double rowYs[] = {0.0, 0.7, 2.0};
const FoamCaseWriter tinyCase(3, 2, [](int i, int j) { return FoamCaseWriter::Point{columnXs[i], rowYs[j]}; });

double pressure(double time, int i, int j) { return 10.0 * time + (j * 3 + i); }

bool writeTinyCase(const std::string &folder, int processors)
{
    if (!tinyCase.writeMesh(folder, processors))
        return false;
    for (double time : {0.5, 1.0}) {
        const std::string name = time == 1.0 ? "1" : "0.5";
        if (!tinyCase.writeTime(folder, name, [time](int i, int j) { return pressure(time, i, j); },
                                [time](int i, int j) { return FoamCaseWriter::Point{double(i), time * j}; },
                                processors))
            return false;
    }
    return true;
}

} // namespace

class TestOpenFoamCase : public QObject
{
    Q_OBJECT

private slots:
    void cellValuesOverTheirCells_data();
    void cellValuesOverTheirCells();
    void missingMeshIsRefused();

private:
    QTemporaryDir folder;
};

void TestOpenFoamCase::cellValuesOverTheirCells_data()
{
    QTest::addColumn<int>("processors");
    QTest::addColumn<QString>("opened");   // what the user opens, within the case folder
    QTest::newRow(".foam file") << 1 << "case.foam";
    QTest::newRow("controlDict") << 1 << "system/controlDict";
    QTest::newRow("case folder") << 1 << "";
    QTest::newRow("decomposed") << 2 << "case.foam";
}

void TestOpenFoamCase::cellValuesOverTheirCells()
{
    QFETCH(int, processors);
    QFETCH(QString, opened);
    const std::string root = QFile::encodeName(folder.path()).toStdString() + "/" + QTest::currentDataTag();
    QVERIFY(writeTinyCase(root, processors));
    std::ofstream(root + "/case.foam").flush();
    const std::string path = opened.isEmpty() ? root : root + "/" + opened.toStdString();
    QCOMPARE(FormatRegistry::recognise(path), FormatRegistry::OpenFoam);

    VtkReader reader(VtkReader::Kind::OpenFoam, path, DatasetOptions());
    GridGeometry grid;
    std::vector<std::vector<float>> values;
    ConsoleCapture console;
    const bool read = reader.open(grid) && reader.readTimestep(1, values);
    console.stop();
    QVERIFY2(read, console.err().c_str());
    QCOMPARE(console.err(), std::string());
    QVERIFY(console.out().find("- One cell thick: shown in its mid-plane.") != std::string::npos);
    QCOMPARE(reader.declaredTimesteps(), 2);
    QCOMPARE(reader.timestepLabel(0), std::string("0.5 s"));
    QCOMPARE(reader.timestepLabel(1), std::string("1 s"));
    QCOMPARE(reader.channelName(0), std::string("U_x"));
    QCOMPARE(reader.levelCount(), 0);
    int p = -1;
    for (int k = 0; k < reader.channelCount(); ++k)
        p = reader.channelName(k) == "p" ? k : p;
    QVERIFY(p >= 3);
    // Every texel with data shows its cell's values: the cell it lies in follows from its position.
    int checked = 0;
    for (int n = 0; n < grid.getNodeCount(); ++n) {
        const float value = values[std::size_t(p)][std::size_t(n)];
        if (std::isnan(value))
            continue;
        const double x = grid.getPositionX(n);
        const double y = grid.getPositionY(n);
        const int i = x < 0.4 ? 0 : x < 1.0 ? 1 : 2;
        const int j = y < 0.7 ? 0 : 1;
        // On a cell's edge either neighbour's value is right.
        bool edge = false;
        for (double edgeX : columnXs)
            edge = edge || std::fabs(x - edgeX) < 1e-4;
        for (double edgeY : rowYs)
            edge = edge || std::fabs(y - edgeY) < 1e-4;
        if (!edge) {
            QCOMPARE(double(value), pressure(1.0, i, j));
            QCOMPARE(double(values[0][std::size_t(n)]), double(i));
            QCOMPARE(double(values[1][std::size_t(n)]), double(j));
            ++checked;
        }
    }
    QVERIFY(checked >= 3);
    // The other time folder.
    QVERIFY(reader.readTimestep(0, values));
    const MeshSample inside = reader.resampledMesh()->probe(1.2, 1.7, Mesh::ValueLocation::Cells);
    QVERIFY(inside.found());
    std::vector<float> cellValues(6);
    for (int c = 0; c < 6; ++c)
        cellValues[std::size_t(c)] = float(pressure(0.5, c % 3, c / 3));
    if (processors == 1)
        QCOMPARE(double(inside.interpolate(cellValues.data())), pressure(0.5, 2, 1));
}

void TestOpenFoamCase::missingMeshIsRefused()
{
    const std::string root = QFile::encodeName(folder.path()).toStdString() + "/nomesh";
    QVERIFY(writeTinyCase(root, 1));
    QVERIFY(QFile::remove(QString::fromStdString(root + "/constant/polyMesh/faces")));
    VtkReader reader(VtkReader::Kind::OpenFoam, root, DatasetOptions());
    GridGeometry grid;
    ConsoleCapture console;
    QVERIFY(!reader.open(grid));
    console.stop();
    QVERIFY2(QString::fromStdString(console.err()).startsWith(QString::fromStdString("+ Error reading OpenFOAM file:" + root + ": ")),
             console.err().c_str());
}

int runOpenFoamCaseTests(int argc, char **argv)
{
    TestOpenFoamCase test;
    return execSelectedTests(&test, argc, argv);
}

#include "OpenFoamCaseTest.moc"
