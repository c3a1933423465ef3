#include "dataset/Mesh.h"
#include "dataset/ResampledMesh.h"
#include "SelectedTests.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

// Meshes whose geometry is known in closed form, resampled and probed, and
// checked against the exact field and against a brute-force point-in-polygon
// search over every cell (which shares no code with the locator).
class MeshResamplingTest : public QObject
{
    Q_OBJECT

private slots:
    void reproducesLinearFieldOnDistortedMeshes_data();
    void reproducesLinearFieldOnDistortedMeshes();
    void probesAreExactAtNodes_data();
    void probesAreExactAtNodes();
    void gatherIsTheSameOnAnyThreadCount();
    void closesLongitudeSeams_data();
    void closesLongitudeSeams();
    void closesTripolarFold();
    void cellValuesFillTheirCells_data();
    void cellValuesFillTheirCells();
    void masksAndMissingValuesLeaveNoData();
    void rasterIsSquareAndCapped();
    void refusesBrokenMeshes_data();
    void refusesBrokenMeshes();
};

Q_DECLARE_METATYPE(std::function<Mesh()>)

namespace {

constexpr double pi = 3.14159265358979323846;

double linearField(double x, double y)
{
    return 2.0 * x - 3.0 * y + 1.0;
}

// Nodes of a structured grid: node (i, j) at place(i, j).
Mesh structuredMesh(int columns, int rows, const std::function<void(int, int, double &, double &)> &place,
                    bool geographic = false)
{
    std::vector<float> x, y;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            double px, py;
            place(i, j, px, py);
            x.push_back(float(px));
            y.push_back(float(py));
        }
    }
    Mesh mesh;
    if (!mesh.setStructured(columns, rows, std::move(x), std::move(y), geographic))
        qFatal("%s", mesh.problem().c_str());
    return mesh;
}

// A grid rotated by 30 degrees, its rows bent into arcs and its columns
// spaced unevenly: no cell is a parallelogram.
void bentPlace(int i, int j, double &x, double &y)
{
    const double u = i / 23.0, v = j / 17.0;
    const double bx = 12.0 * u * u + 6.0 * u + 1.5 * std::sin(pi * v);
    const double by = 9.0 * v + 2.0 * std::sin(pi * u);
    const double angle = 30.0 * pi / 180.0;
    x = 5.0 + bx * std::cos(angle) - by * std::sin(angle);
    y = -3.0 + bx * std::sin(angle) + by * std::cos(angle);
}

Mesh bentGrid()
{
    return structuredMesh(24, 18, bentPlace);
}

// The bent grid's nodes, jittered, in cells of every kind: triangles (each
// quadrilateral cut along alternating diagonals), quadrilaterals, and
// hexagons made of two quadrilaterals side by side.
Mesh mixedMesh(bool trianglesOnly)
{
    const int columns = 24, rows = 18;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.15, 0.15);
    std::vector<float> x, y;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            double px, py;
            bentPlace(i, j, px, py);
            const bool border = i == 0 || j == 0 || i == columns - 1 || j == rows - 1;
            x.push_back(float(px + (border ? 0.0 : jitter(random))));
            y.push_back(float(py + (border ? 0.0 : jitter(random))));
        }
    }
    std::vector<int> starts{0}, nodes;
    auto node = [&](int i, int j) { return j * columns + i; };
    auto add = [&](std::initializer_list<int> cell) {
        nodes.insert(nodes.end(), cell);
        starts.push_back(int(nodes.size()));
    };
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            const int kind = trianglesOnly ? 0 : (i + 2 * j) % 3;
            if (kind == 0 || (kind == 2 && i + 2 >= columns)) {
                if ((i + j) % 2 == 0) {
                    add({node(i, j), node(i + 1, j), node(i + 1, j + 1)});
                    add({node(i, j), node(i + 1, j + 1), node(i, j + 1)});
                } else {
                    add({node(i, j), node(i + 1, j), node(i, j + 1)});
                    add({node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)});
                }
            } else if (kind == 1) {
                add({node(i, j + 1), node(i, j), node(i + 1, j), node(i + 1, j + 1)});
            } else {
                add({node(i, j), node(i + 1, j), node(i + 2, j), node(i + 2, j + 1), node(i + 1, j + 1),
                     node(i, j + 1)});
                ++i;
            }
        }
    }
    Mesh mesh;
    if (!mesh.setUnstructured(std::move(x), std::move(y), std::move(starts), std::move(nodes), false))
        qFatal("%s", mesh.problem().c_str());
    return mesh;
}

std::vector<float> nodeValues(const Mesh &mesh, const std::function<double(double, double)> &field)
{
    std::vector<float> values(size_t(mesh.nodeCount()));
    for (int n = 0; n < mesh.nodeCount(); ++n)
        values[size_t(n)] = float(field(mesh.x()[size_t(n)], mesh.y()[size_t(n)]));
    return values;
}

// Signed distance-free point-in-polygon by the crossing count, and the
// distance to the polygon's boundary, both on the cell's nodes as given.
struct PolygonTest
{
    bool inside = false;
    double boundaryDistance = std::numeric_limits<double>::max();
};

PolygonTest testPolygon(const std::vector<double> &px, const std::vector<double> &py, double x, double y)
{
    PolygonTest result;
    const size_t n = px.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t next = (k + 1) % n;
        const double ax = px[k], ay = py[k], bx = px[next], by = py[next];
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay))
            result.inside = !result.inside;
        const double ex = bx - ax, ey = by - ay;
        const double along = std::max(0.0, std::min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)));
        result.boundaryDistance = std::min(result.boundaryDistance, std::hypot(x - ax - along * ex, y - ay - along * ey));
    }
    return result;
}

// Every cell's nodes, longitudes taken near the first node's and then by
// whole turns near x.
std::vector<double> cellXs(const Mesh &mesh, int cell, double nearX)
{
    int nodes[Mesh::maxCellNodes];
    const int count = mesh.cellNodes(cell, nodes);
    std::vector<double> xs;
    for (int k = 0; k < count; ++k)
        xs.push_back(mesh.x()[size_t(nodes[k])]);
    if (mesh.isGeographic()) {
        for (double &x : xs)
            x += 360.0 * std::round((xs[0] - x) / 360.0);
        const double shift = 360.0 * std::round((nearX - xs[0]) / 360.0);
        for (double &x : xs)
            x += shift;
    }
    return xs;
}

std::vector<double> cellYs(const Mesh &mesh, int cell)
{
    int nodes[Mesh::maxCellNodes];
    const int count = mesh.cellNodes(cell, nodes);
    std::vector<double> ys;
    for (int k = 0; k < count; ++k)
        ys.push_back(mesh.y()[size_t(nodes[k])]);
    return ys;
}

// The cell (file cells only) that holds (x, y) by more than margin, -1 when
// none does; outside tells whether the point is beyond margin of every cell.
int bruteForceCell(const Mesh &mesh, double x, double y, double margin, bool &outside)
{
    outside = true;
    int holding = -1;
    for (int c = 0; c < mesh.fileCellCount(); ++c) {
        const PolygonTest test = testPolygon(cellXs(mesh, c, x), cellYs(mesh, c), x, y);
        if (test.inside || test.boundaryDistance <= margin)
            outside = false;
        if (test.inside && test.boundaryDistance > margin)
            holding = c;
    }
    return holding;
}

// Typical node spacing of a mesh: the raster's own.
double spacingOf(const ResampledMesh &resampled)
{
    return resampled.raster().spacing();
}

} // namespace

void MeshResamplingTest::reproducesLinearFieldOnDistortedMeshes_data()
{
    QTest::addColumn<std::function<Mesh()>>("makeMesh");
    QTest::newRow("curvilinear, rotated and bent") << std::function<Mesh()>(bentGrid);
    QTest::newRow("triangulation") << std::function<Mesh()>([] { return mixedMesh(true); });
    QTest::newRow("triangles, quadrilaterals and hexagons") << std::function<Mesh()>([] { return mixedMesh(false); });
}

// Bilinear weights in a cell's own coordinates and barycentric weights both
// reproduce a linear field exactly, whatever the cell's shape; every texel
// well inside a cell is covered and every texel well outside the mesh is not.
void MeshResamplingTest::reproducesLinearFieldOnDistortedMeshes()
{
    QFETCH(std::function<Mesh()>, makeMesh);
    const ResampledMesh resampled(makeMesh(), 3);
    const Mesh &mesh = resampled.mesh();
    const ViewRaster &raster = resampled.raster();
    QVERIFY(!resampled.isEmpty());
    const std::vector<float> values = nodeValues(mesh, linearField);
    std::vector<float> texels(size_t(raster.texelCount()));
    resampled.gather(values.data(), Mesh::ValueLocation::Nodes, texels.data(), 3);

    const double margin = 1e-3 * spacingOf(resampled);
    int inside = 0, outsideChecked = 0;
    for (int r = 0; r < raster.rows(); ++r) {
        for (int c = 0; c < raster.columns(); ++c) {
            const double x = raster.columnX(c), y = raster.rowY(r);
            const float texel = texels[size_t(r) * size_t(raster.columns()) + size_t(c)];
            bool outside;
            const int cell = bruteForceCell(mesh, x, y, margin, outside);
            if (cell >= 0) {
                ++inside;
                QVERIFY2(!std::isnan(texel), qPrintable(QString("texel %1, %2 in cell %3").arg(c).arg(r).arg(cell)));
                QVERIFY2(std::abs(texel - linearField(x, y)) < 2e-4 * (1.0 + std::abs(linearField(x, y))),
                         qPrintable(QString("texel %1, %2: %3 for %4").arg(c).arg(r).arg(texel).arg(linearField(x, y))));
            } else if (outside) {
                ++outsideChecked;
                QVERIFY2(std::isnan(texel), qPrintable(QString("texel %1, %2 outside the mesh").arg(c).arg(r)));
            }
        }
    }
    // The mesh fills a good part of its box, and its box has room outside it.
    QVERIFY(inside > raster.texelCount() / 3);
    QVERIFY(outsideChecked > raster.texelCount() / 10);
    QCOMPARE(resampled.plan().coveredTexels() >= inside, true);

    // Probes anywhere in the mesh, away from texels.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> across(raster.x0(), raster.columnX(raster.columns() - 1));
    std::uniform_real_distribution<double> up(raster.y0(), raster.rowY(raster.rows() - 1));
    int probed = 0;
    for (int k = 0; k < 400; ++k) {
        const double x = across(random), y = up(random);
        bool outside;
        const int cell = bruteForceCell(mesh, x, y, margin, outside);
        const MeshSample sample = resampled.probe(x, y);
        if (cell >= 0) {
            ++probed;
            QVERIFY(sample.found());
            QVERIFY(std::abs(sample.interpolate(values.data()) - linearField(x, y)) < 2e-4 * (1.0 + std::abs(linearField(x, y))));
        } else if (outside) {
            QVERIFY(!sample.found());
        }
    }
    QVERIFY(probed > 100);
}

void MeshResamplingTest::probesAreExactAtNodes_data()
{
    reproducesLinearFieldOnDistortedMeshes_data();
}

// A probe on a node gives that node's value bit for bit, even for a field
// that no interpolation reproduces.
void MeshResamplingTest::probesAreExactAtNodes()
{
    QFETCH(std::function<Mesh()>, makeMesh);
    const ResampledMesh resampled(makeMesh(), 2);
    const Mesh &mesh = resampled.mesh();
    const std::vector<float> values =
        nodeValues(mesh, [](double x, double y) { return std::sin(x) * std::exp(0.1 * y) + 1e-3 * x * y; });
    for (int n = 0; n < mesh.nodeCount(); ++n) {
        const MeshSample sample = resampled.probe(mesh.x()[size_t(n)], mesh.y()[size_t(n)]);
        QVERIFY2(sample.found(), qPrintable(QString("node %1").arg(n)));
        QCOMPARE(sample.interpolate(values.data()), values[size_t(n)]);
    }
}

// The plan's cells and weights are the locator's, and its gather does not
// depend on how many threads share it.
void MeshResamplingTest::gatherIsTheSameOnAnyThreadCount()
{
    for (const Mesh &source : {bentGrid(), mixedMesh(false)}) {
        const ResampledMesh one(source, 1);
        const ResampledMesh many(source, 5);
        const ViewRaster &raster = one.raster();
        const std::vector<float> values = nodeValues(source, [](double x, double y) { return std::cos(x) + y * y; });
        std::vector<float> texelsOne(size_t(raster.texelCount())), texelsMany(texelsOne.size());
        one.gather(values.data(), Mesh::ValueLocation::Nodes, texelsOne.data(), 1);
        many.gather(values.data(), Mesh::ValueLocation::Nodes, texelsMany.data(), 7);
        QCOMPARE(one.plan().coveredTexels(), many.plan().coveredTexels());
        for (size_t t = 0; t < texelsOne.size(); ++t) {
            QCOMPARE(std::isnan(texelsOne[t]), std::isnan(texelsMany[t]));
            if (!std::isnan(texelsOne[t]))
                QCOMPARE(texelsOne[t], texelsMany[t]);
            const MeshSample planned = one.plan().texelSample((long long)t);
            if (!planned.found())
                continue;
            const double x = raster.columnX(int(t % size_t(raster.columns())));
            const double y = raster.rowY(int(t / size_t(raster.columns())));
            const MeshSample located = one.probe(x, y);
            QVERIFY(located.found());
            QVERIFY(std::abs(planned.interpolate(values.data()) - located.interpolate(values.data())) < 1e-4);
            QVERIFY(std::abs(texelsOne[t] - planned.interpolate(values.data())) < 1e-4);
        }
    }
}

void MeshResamplingTest::closesLongitudeSeams_data()
{
    QTest::addColumn<double>("firstLongitude");
    QTest::addColumn<double>("longitudeSpan");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("expectedWest");
    QTest::addColumn<double>("expectedSpan");
    // Longitudes as files write them: -180 … 180 or 0 … 360.
    QTest::newRow("across the antimeridian") << 168.0 << 24.0 << 25 << 168.0 << 27.0;
    QTest::newRow("across 0 degrees, written 0 … 360") << -14.0 << 24.0 << 25 << 346.0 << 27.0;
    // 72 columns 5 degrees apart, the last 5 degrees short of the first.
    QTest::newRow("all around, no repeated column") << -180.0 << 355.0 << 72 << -180.0 << 360.0;
}

// A rotated regional grid across the antimeridian, one across 0 degrees, and
// a global grid whose last column stops one spacing short of the first: each
// resamples onto the shortest longitude range without a seam of missing
// texels and without a cell stretched across the map.
void MeshResamplingTest::closesLongitudeSeams()
{
    QFETCH(double, firstLongitude);
    QFETCH(double, longitudeSpan);
    QFETCH(int, columns);
    QFETCH(double, expectedWest);
    QFETCH(double, expectedSpan);
    const int rows = 20;
    const bool global = expectedSpan == 360.0;
    auto unwrapped = [&](int i, int j, double &lon, double &lat) {
        const double u = double(i) / (columns - 1), v = double(j) / (rows - 1);
        lon = firstLongitude + longitudeSpan * u + (global ? 0.0 : 3.0 * v);
        lat = -30.0 + 50.0 * v + (global ? 0.0 : 4.0 * u);
    };
    const Mesh mesh = structuredMesh(columns, rows, [&](int i, int j, double &lon, double &lat) {
        unwrapped(i, j, lon, lat);
        lon = firstLongitude < 0.0 && !global ? std::fmod(lon + 360.0, 360.0) : (lon > 180.0 ? lon - 360.0 : lon);
    }, true);
    const ResampledMesh resampled(mesh, 2);
    const ViewRaster &raster = resampled.raster();
    QVERIFY(raster.isGeographic());
    QVERIFY2(std::abs(raster.x0() - expectedWest) < 1e-3, qPrintable(QString::number(raster.x0())));
    const double span = raster.columnX(raster.columns() - 1) - raster.x0();
    QVERIFY2(span >= expectedSpan - 1e-3 && span < expectedSpan + raster.spacing(), qPrintable(QString::number(span)));
    QCOMPARE(raster.wrapsLongitude(), global);

    // A field of the unwrapped longitude: a cell stretched across the map
    // would blend values from both ends.
    std::vector<float> values;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            double lon, lat;
            unwrapped(i, j, lon, lat);
            values.push_back(float(lon - firstLongitude));
        }
    }
    std::vector<float> texels(size_t(raster.texelCount()));
    resampled.gather(values.data(), Mesh::ValueLocation::Nodes, texels.data());
    const double margin = 1e-3 * raster.spacing();
    for (int r = 0; r < raster.rows(); ++r) {
        for (int c = 0; c < raster.columns(); ++c) {
            const double lon = raster.columnX(c), lat = raster.rowY(r);
            const float texel = texels[size_t(r) * size_t(raster.columns()) + size_t(c)];
            bool outside;
            const bool inCell = bruteForceCell(mesh, lon, lat, margin, outside) >= 0;
            // Texels between the last column and the first lie in seam cells.
            const bool inSeam = global && lat > -30.0 + margin && lat < 20.0 - margin
                                && std::fmod(lon - firstLongitude + 720.0, 360.0) > 355.0 + margin
                                && std::fmod(lon - firstLongitude + 720.0, 360.0) < 360.0 - margin;
            if (inCell || inSeam) {
                QVERIFY2(!std::isnan(texel), qPrintable(QString("no data at %1, %2").arg(lon).arg(lat)));
                double expected = std::fmod(lon - firstLongitude + 720.0, 360.0);
                if (global && inSeam)
                    expected = 355.0 * (1.0 - (expected - 355.0) / 5.0);  // back from 355 to 0 across the seam
                QVERIFY2(std::abs(texel - expected) < 1e-3 * 360.0,
                         qPrintable(QString("%1 at %2, %3, not %4").arg(texel).arg(lon).arg(lat).arg(expected)));
            } else if (outside && !global) {
                QVERIFY(std::isnan(texel));
            }
        }
    }
    // Probes come in with either convention's longitude.
    for (const double turn : {-360.0, 0.0, 360.0}) {
        double lon, lat;
        unwrapped(columns / 2, rows / 2, lon, lat);
        const MeshSample sample = resampled.probe(lon + turn, lat);
        QVERIFY(sample.found());
        QCOMPARE(sample.interpolate(values.data()), values[size_t(rows / 2 * columns + columns / 2)]);
    }
    QCOMPARE(mesh.seamCellCount() > 0, global);
}

// The cap of a tripolar ocean grid: in the plane seen from above the pole,
// rows are confocal ellipses around the segment between the grid's two
// northern poles and columns run around them, so the top row folds onto
// itself (node i meets node columns - i) and the geographic pole lies inside
// the fold. The fold and the column seam are joined: the cap resamples with
// no missing texel, and every texel draws on nodes near it.
void MeshResamplingTest::closesTripolarFold()
{
    const int columns = 60, rows = 16;
    const double focus = 8.0;       // degrees from the pole to either grid pole
    auto planePosition = [&](int i, int j, double &px, double &py) {
        const double mu = 2.0 - 1.95 * j / (rows - 1);       // the top row is a thin ellipse
        const double nu = 2.0 * pi * i / columns;
        px = focus * std::cosh(mu) * std::cos(nu);
        py = focus * std::sinh(mu) * std::sin(nu);
    };
    const Mesh mesh = structuredMesh(columns, rows, [&](int i, int j, double &lon, double &lat) {
        double px, py;
        planePosition(i, j, px, py);
        lon = std::atan2(py, px) * 180.0 / pi;
        lat = 90.0 - std::hypot(px, py);
    }, true);
    const ResampledMesh resampled(mesh, 3);
    const ViewRaster &raster = resampled.raster();
    QVERIFY(raster.wrapsLongitude());
    QCOMPARE(raster.rowY(raster.rows() - 1) >= 90.0 - 1e-6, true);

    // A field smooth in the plane above the pole.
    auto field = [](double px, double py) { return px + 2.0 * py; };
    std::vector<float> values;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            double px, py;
            planePosition(i, j, px, py);
            values.push_back(float(field(px, py)));
        }
    }
    std::vector<float> texels(size_t(raster.texelCount()));
    resampled.gather(values.data(), Mesh::ValueLocation::Nodes, texels.data());
    // The outermost ellipse has semi-axes of about 30 and 29 degrees.
    const double inner = focus * std::sinh(2.0) - 1.0;
    int checked = 0;
    for (int r = 0; r < raster.rows(); ++r) {
        const double lat = raster.rowY(r);
        if (90.0 - lat > inner)
            continue;
        for (int c = 0; c < raster.columns(); ++c) {
            const double lon = raster.columnX(c);
            const double px = (90.0 - lat) * std::cos(lon * pi / 180.0), py = (90.0 - lat) * std::sin(lon * pi / 180.0);
            const long long t = (long long)r * raster.columns() + c;
            QVERIFY2(!std::isnan(texels[size_t(t)]), qPrintable(QString("no data at %1, %2").arg(lon).arg(lat)));
            // Within a cell's size of the exact field: no value from across the map.
            QVERIFY2(std::abs(texels[size_t(t)] - field(px, py)) < 4.0,
                     qPrintable(QString("%1 at %2, %3, not %4").arg(texels[size_t(t)]).arg(lon).arg(lat).arg(field(px, py))));
            ++checked;
        }
    }
    QVERIFY(checked > raster.texelCount() * 3 / 4);
    // The pole itself.
    const MeshSample pole = resampled.probe(25.0, 90.0);
    QVERIFY(pole.found());
    QVERIFY(std::abs(pole.interpolate(values.data())) < 4.0);
    // One column seam cell per row step, and half the top row's steps across the fold.
    QVERIFY(mesh.seamCellCount() >= rows - 1 + columns / 2 - 1);
}

void MeshResamplingTest::cellValuesFillTheirCells_data()
{
    reproducesLinearFieldOnDistortedMeshes_data();
}

// Values on cells: every texel and probe inside a cell shows that cell's value.
void MeshResamplingTest::cellValuesFillTheirCells()
{
    QFETCH(std::function<Mesh()>, makeMesh);
    const ResampledMesh resampled(makeMesh(), 2);
    const Mesh &mesh = resampled.mesh();
    const ViewRaster &raster = resampled.raster();
    std::vector<float> values(size_t(mesh.fileCellCount()));
    for (size_t c = 0; c < values.size(); ++c)
        values[c] = float(c) * 0.5f + 3.0f;
    std::vector<float> texels(size_t(raster.texelCount()));
    resampled.gather(values.data(), Mesh::ValueLocation::Cells, texels.data());
    const double margin = 1e-3 * raster.spacing();
    int checked = 0;
    for (long long t = 0; t < raster.texelCount(); ++t) {
        const double x = raster.columnX(int(t % raster.columns())), y = raster.rowY(int(t / raster.columns()));
        bool outside;
        const int cell = bruteForceCell(mesh, x, y, margin, outside);
        if (cell < 0) {
            if (outside)
                QVERIFY(std::isnan(texels[size_t(t)]));
            continue;
        }
        QCOMPARE(texels[size_t(t)], values[size_t(cell)]);
        const MeshSample sample = resampled.probe(x + 0.25 * margin, y, Mesh::ValueLocation::Cells);
        QCOMPARE(sample.interpolate(values.data()), values[size_t(cell)]);
        ++checked;
    }
    QVERIFY(checked > 100);
}

// A masked node takes its cells out, a masked cell itself; a missing value
// takes out the cells around it in that timestep only. Texels elsewhere
// keep their values.
void MeshResamplingTest::masksAndMissingValuesLeaveNoData()
{
    Mesh mesh = bentGrid();
    const int columns = mesh.columns();
    const int maskedNode = 5 * columns + 5;      // cells (4..5, 4..5)
    const int maskedCell = 10 * (columns - 1) + 12;
    const int missingNode = 12 * columns + 18;   // cells (17..18, 11..12)
    std::vector<unsigned char> nodeMask(size_t(mesh.nodeCount()), 1), cellMask(size_t(mesh.fileCellCount()), 1);
    nodeMask[size_t(maskedNode)] = 0;
    cellMask[size_t(maskedCell)] = 0;
    QVERIFY(mesh.setNodeMask(nodeMask));
    QVERIFY(mesh.setCellMask(cellMask));
    QVERIFY(!mesh.setCellMask(std::vector<unsigned char>(3, 1)));
    const ResampledMesh resampled(std::move(mesh), 2);
    const Mesh &masked = resampled.mesh();
    const ViewRaster &raster = resampled.raster();
    std::vector<float> values = nodeValues(masked, linearField);
    values[size_t(missingNode)] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> texels(size_t(raster.texelCount()));
    resampled.gather(values.data(), Mesh::ValueLocation::Nodes, texels.data());

    auto cellOf = [&](int i, int j) { return j * (columns - 1) + i; };
    const std::vector<int> noData{cellOf(4, 4), cellOf(5, 4), cellOf(4, 5), cellOf(5, 5), maskedCell,
                                  cellOf(17, 11), cellOf(18, 11), cellOf(17, 12), cellOf(18, 12)};
    const double margin = 1e-3 * raster.spacing();
    int inGaps = 0, elsewhere = 0;
    for (long long t = 0; t < raster.texelCount(); ++t) {
        const double x = raster.columnX(int(t % raster.columns())), y = raster.rowY(int(t / raster.columns()));
        bool outside;
        const int cell = bruteForceCell(masked, x, y, margin, outside);
        if (cell < 0)
            continue;
        const bool gap = std::find(noData.begin(), noData.end(), cell) != noData.end();
        QCOMPARE(std::isnan(texels[size_t(t)]), gap);
        gap ? ++inGaps : ++elsewhere;
        const bool maskedHere = gap && cell != cellOf(17, 11) && cell != cellOf(18, 11) && cell != cellOf(17, 12)
                                && cell != cellOf(18, 12);
        QCOMPARE(resampled.probe(x, y).found(), !maskedHere);
    }
    QVERIFY(inGaps > 0 && elsewhere > 100);
    // The next timestep has the value again.
    values = nodeValues(masked, linearField);
    resampled.gather(values.data(), Mesh::ValueLocation::Nodes, texels.data());
    double mx = masked.x()[size_t(missingNode)], my = masked.y()[size_t(missingNode)];
    QCOMPARE(resampled.probe(mx, my).interpolate(values.data()), values[size_t(missingNode)]);
}

// About as many texels as nodes, equal spacing along x and y, the box of
// the nodes covered, and no side beyond the limit.
void MeshResamplingTest::rasterIsSquareAndCapped()
{
    const Mesh mesh = bentGrid();
    const ViewRaster raster = ViewRaster::forMesh(mesh);
    QVERIFY(raster.texelCount() >= mesh.nodeCount() * 0.8 && raster.texelCount() <= mesh.nodeCount() * 1.3);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int n = 0; n < mesh.nodeCount(); ++n) {
        minX = std::min(minX, double(mesh.x()[size_t(n)]));
        maxX = std::max(maxX, double(mesh.x()[size_t(n)]));
        minY = std::min(minY, double(mesh.y()[size_t(n)]));
        maxY = std::max(maxY, double(mesh.y()[size_t(n)]));
    }
    QCOMPARE(raster.x0(), minX);
    QCOMPARE(raster.y0(), minY);
    QVERIFY(raster.columnX(raster.columns() - 1) >= maxX - 1e-9 && raster.columnX(raster.columns() - 2) < maxX);
    QVERIFY(raster.rowY(raster.rows() - 1) >= maxY - 1e-9 && raster.rowY(raster.rows() - 2) < maxY);
    const std::vector<float> xs = raster.columnXs();
    QCOMPARE(int(xs.size()), raster.columns());

    // A long thin strip of many nodes hits the limit along its length.
    const Mesh strip = structuredMesh(4000, 3, [](int i, int j, double &x, double &y) {
        x = i;
        y = 0.01 * j;
    });
    const ViewRaster capped = ViewRaster::forMesh(strip, 500);
    QCOMPARE(capped.columns(), 500);
    QVERIFY(capped.rows() >= 2 && capped.rows() <= 500);
}

void MeshResamplingTest::refusesBrokenMeshes_data()
{
    QTest::addColumn<std::vector<int>>("starts");
    QTest::addColumn<std::vector<int>>("nodes");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a cell of two nodes") << std::vector<int>{0, 3, 5} << std::vector<int>{0, 1, 2, 1, 2}
                                         << "cell 1 of the mesh has 2 nodes (3 to 64 fit)";
    QTest::newRow("a node beyond the nodes") << std::vector<int>{0, 3} << std::vector<int>{0, 1, 4}
                                             << "the mesh's cells name node 4, but it has 4 nodes";
    QTest::newRow("offsets past the list") << std::vector<int>{0, 4} << std::vector<int>{0, 1, 2}
                                           << "the mesh's cell offsets do not fit its 3 cell nodes";
}

void MeshResamplingTest::refusesBrokenMeshes()
{
    QFETCH(std::vector<int>, starts);
    QFETCH(std::vector<int>, nodes);
    QFETCH(QString, problem);
    Mesh mesh;
    QVERIFY(!mesh.setUnstructured({0, 1, 1, 0}, {0, 0, 1, 1}, starts, nodes, false));
    QCOMPARE(QString::fromStdString(mesh.problem()), problem);
    QCOMPARE(mesh.nodeCount(), 0);
    QVERIFY(!mesh.setStructured(3, 2, {0, 1, 2}, {0, 0, 0}, false));
    QVERIFY(!mesh.problem().empty());
}

int runMeshResamplingTests(int argc, char **argv)
{
    MeshResamplingTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "MeshResamplingTest.moc"
