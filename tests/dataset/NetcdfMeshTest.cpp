/*
 * Feeds the reader CDL files whose fields follow simple formulas, so the expected value at a
 * position can be worked out in the test itself. Where a file opens, the console text is checked
 * first and the values after it. There are two ways to the values: readTimestep gives channels
 * resampled onto the dataset's own grid, with NaN outside the mesh, and probeMesh gives values at
 * a longitude and latitude on the file's mesh. Channels 0 and 1 are the velocity in both, and
 * other channels are looked up by name.
 */
#include "ConsoleCapture.h"
#include "NetcdfFixture.h"
#include "OpenedDataset.h"
#include "SelectedTests.h"
#include "dataset/Dataset.h"
#include "formats/netcdf/NetcdfReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// NetCDF files of model grids that are not rectilinear, opened by the
// reader in this process: what the dataset's resampled channels hold, what
// probes on the file's own mesh give, and what the console says.
class NetcdfMeshTest : public QObject
{
    Q_OBJECT

private slots:
    void turnsStaggeredGridRelativeVelocity_data();
    void turnsStaggeredGridRelativeVelocity();
    void opensUnstructuredMeshes_data();
    void opensUnstructuredMeshes();
    void refusesGridHeldElsewhere();
    void readsGridFromItsOwnFile_data();
    void readsGridFromItsOwnFile();

private:
    // The counter gives each call a new file name (m1, m2, ...). readsGridFromItsOwnFile relies on
    // that within a single row, as it writes a data file and a grid file.
    QString write(const QString &cdl)
    {
        return writeNetcdf(folder.path(), QString("m%1").arg(++files), cdl);
    }
    QTemporaryDir folder;
    int files = 0;
};

namespace {

constexpr double pi = 3.14159265358979323846;

OpenedDataset openFile(const QString &path)
{
    return openWith(std::make_shared<NetcdfReader>(QFile::encodeName(path).toStdString(), DatasetOptions()));
}

// Goes row by row with i running fastest, the order CDL needs for a variable declared as (rows,
// columns): with 6 columns, value (2, 1) is the ninth in the list. Nine significant digits are
// enough to bring a float back unchanged.
QString numbers(const std::function<double(int, int)> &value, int columns, int rows)
{
    QStringList list;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            list << QString::number(value(i, j), 'g', 9);
    return list.join(", ");
}

// A regional model grid turned by angle against east: node (i, j) at
// longitude 100 + 0.1 (i cos a - j sin a) / cos(10°), latitude
// 10 + 0.1 (i sin a + j cos a). Its x component is i + 0.5 on the points
// between the mass points (or 1 on points of their own), its y component 0.
struct TurnedGrid
{
    static constexpr int columns = 6;
    static constexpr int rows = 5;
    double angle = 30.0 * pi / 180.0;
    // Dividing by the cosine of the latitude makes a step in longitude as long on the ground as
    // one in latitude, so the grid is turned but not sheared. At 30 degrees, node (1, 0) lies at
    // about (100.088, 10.05). The cosine of 10 degrees serves the whole grid and is exact at that
    // latitude alone.
    static double lon(double angle, int i, int j)
    {
        return 100.0 + 0.1 * (i * std::cos(angle) - j * std::sin(angle)) / std::cos(10.0 * pi / 180.0);
    }
    static double lat(double angle, int i, int j) { return 10.0 + 0.1 * (i * std::sin(angle) + j * std::cos(angle)); }
};

// All three layouts share positions and temperature and differ in the velocity and in how its
// angle is told. A model name other than WRF or ROMS gives the plain layout. Each single-value arg
// call replaces the lowest marker left, so the calls must follow the numbering; the last one fills
// in the lists together.
QString turnedGridCdl(const QString &model, double angle)
{
    const int c = TurnedGrid::columns, r = TurnedGrid::rows;
    auto lon = [angle](int i, int j) { return TurnedGrid::lon(angle, i, j); };
    auto lat = [angle](int i, int j) { return TurnedGrid::lat(angle, i, j); };
    // The steps in i and j differ, so a value tells its node: (2, 1) gives 112.
    auto temperature = [](int i, int j) { return 100.0 + i + 10.0 * j; };
    // U has one column more than the mass points and holds its own column index, so the mean of
    // the two columns around mass point i is (i + i + 1) / 2 = i + 0.5. V has one row more and is
    // 0.
    if (model == "WRF") {
        return QString("dimensions: Time = UNLIMITED ; south_north = %1 ; west_east = %2 ; south_north_stag = %3 ;"
                       " west_east_stag = %4 ;\nvariables:\n"
                       "  float XLONG(Time, south_north, west_east) ; XLONG:units = \"degree_east\" ;\n"
                       "  float XLAT(Time, south_north, west_east) ; XLAT:units = \"degree_north\" ;\n"
                       "  float COSALPHA(Time, south_north, west_east) ; float SINALPHA(Time, south_north, west_east) ;\n"
                       "  float U(Time, south_north, west_east_stag) ; float V(Time, south_north_stag, west_east) ;\n"
                       "  float T2(Time, south_north, west_east) ; T2:units = \"K\" ;\n"
                       "data:\n  XLONG = %5 ;\n  XLAT = %6 ;\n  COSALPHA = %7 ;\n  SINALPHA = %8 ;\n  U = %9 ;\n"
                       "  V = %10 ;\n  T2 = %11 ;\n")
            .arg(r).arg(c).arg(r + 1).arg(c + 1)
            .arg(numbers(lon, c, r), numbers(lat, c, r),
                 numbers([angle](int, int) { return std::cos(angle); }, c, r),
                 numbers([angle](int, int) { return std::sin(angle); }, c, r),
                 numbers([](int i, int) { return double(i); }, c + 1, r),
                 numbers([](int, int) { return 0.0; }, c, r + 1), numbers(temperature, c, r));
    }
    // Here the staggered points lie inside the grid: u has 5 columns for 6 mass points and v has 4
    // rows for 5. The outermost mass points have a neighbour on one side only; with u constant at
    // 1 and v at 0, the same result is expected there.
    if (model == "ROMS") {
        return QString("dimensions: ocean_time = UNLIMITED ; eta_rho = %1 ; xi_rho = %2 ; eta_u = %1 ; xi_u = %3 ;"
                       " eta_v = %4 ; xi_v = %2 ;\nvariables:\n"
                       "  double ocean_time(ocean_time) ; ocean_time:units = \"seconds since 2000-01-01\" ;\n"
                       "  double lon_rho(eta_rho, xi_rho) ; lon_rho:units = \"degree_east\" ;\n"
                       "  double lat_rho(eta_rho, xi_rho) ; lat_rho:units = \"degree_north\" ;\n"
                       "  double angle(eta_rho, xi_rho) ; angle:units = \"radians\" ;\n"
                       "  float u(ocean_time, eta_u, xi_u) ; float v(ocean_time, eta_v, xi_v) ;\n"
                       "  float temp(ocean_time, eta_rho, xi_rho) ;\n"
                       "data:\n  ocean_time = 0 ;\n  lon_rho = %5 ;\n  lat_rho = %6 ;\n  angle = %7 ;\n  u = %8 ;\n"
                       "  v = %9 ;\n  temp = %10 ;\n")
            .arg(r).arg(c).arg(c - 1).arg(r - 1)
            .arg(numbers(lon, c, r), numbers(lat, c, r), numbers([angle](int, int) { return angle; }, c, r),
                 numbers([](int, int) { return 1.0; }, c - 1, r), numbers([](int, int) { return 0.0; }, c, r - 1),
                 numbers(temperature, c, r));
    }
    // Grid-relative by their standard names, the angle left to the grid.
    return QString("dimensions: y = %1 ; x = %2 ;\nvariables:\n"
                   "  float lon2d(y, x) ; lon2d:units = \"degrees_east\" ;\n"
                   "  float lat2d(y, x) ; lat2d:units = \"degrees_north\" ;\n"
                   "  float u(y, x) ; u:standard_name = \"x_wind\" ; u:coordinates = \"lat2d lon2d\" ;\n"
                   "  float v(y, x) ; v:standard_name = \"y_wind\" ; v:coordinates = \"lat2d lon2d\" ;\n"
                   "  float temp(y, x) ; temp:coordinates = \"lat2d lon2d\" ;\n"
                   "data:\n  lon2d = %3 ;\n  lat2d = %4 ;\n  u = %5 ;\n  v = %6 ;\n  temp = %7 ;\n")
        .arg(r).arg(c)
        .arg(numbers(lon, c, r), numbers(lat, c, r), numbers([](int, int) { return 1.0; }, c, r),
             numbers([](int, int) { return 0.0; }, c, r), numbers(temperature, c, r));
}

} // namespace

void NetcdfMeshTest::turnsStaggeredGridRelativeVelocity_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("said");
    QTest::addColumn<double>("tolerance");   // radians the arrows may miss the grid's angle by
    QTest::newRow("WRF: staggered, COSALPHA and SINALPHA")
        << "WRF" << "- Staggered velocity: 'U' and 'V' averaged to the mass points of south_north x west_east.\n"
                    "- Velocity 'U', 'V' is grid-relative: turned to east and north with COSALPHA and SINALPHA.\n"
        << 1e-5;
    QTest::newRow("ROMS: staggered, angle")
        << "ROMS" << "- Velocity 'u', 'v' is grid-relative: turned to east and north with 'angle'.\n" << 1e-5;
    // No angle is stored, so it has to come from the node positions. Their longitudes are scaled
    // for 10 degrees while the latitudes reach about 10.6, so the derived angle is only close to
    // 30 degrees, and the tolerance is 0.01 in place of 1e-5.
    QTest::newRow("x_wind, y_wind: the grid's own directions")
        << "plain" << "- Velocity 'u', 'v' is grid-relative: turned to east and north by the grid's own directions.\n"
        << 0.01;
}

// Arrows and probes of a grid turned by 30 degrees point 30 degrees north of
// east; a scalar linear in the grid's indices is exact at its nodes and
// between them; the staggered x component is averaged to the mass points.
void NetcdfMeshTest::turnsStaggeredGridRelativeVelocity()
{
    QFETCH(QString, model);
    QFETCH(QString, said);
    QFETCH(double, tolerance);
    const double angle = 30.0 * pi / 180.0;
    const QString path = write(turnedGridCdl(model, angle));
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY2(QString::fromStdString(opened.out).contains(said), opened.out.c_str());
    QVERIFY(opened.dataset->isGeographic());
    const GridGeometry &grid = *opened.dataset->getGrid();
    // The file's grid is turned but the dataset's is not: its axes run along longitude and
    // latitude, so some of its nodes fall outside the mesh.
    QVERIFY(grid.isRectilinear());

    const DatasetReader &reader = *opened.dataset->getReader();
    std::vector<std::vector<float>> channels;
    QVERIFY(reader.readTimestep(0, channels));
    int arrows = 0;
    for (int n = 0; n < grid.getNodeCount(); ++n) {
        const float u = channels[0][size_t(n)], v = channels[1][size_t(n)];
        // A vector needs both components, so they are NaN together or not at all. Nodes with NaN
        // are skipped and not counted as arrows.
        QCOMPARE(std::isnan(u), std::isnan(v));
        if (std::isnan(u))
            continue;
        ++arrows;
        QVERIFY2(std::abs(std::atan2(v, u) - angle) < tolerance, qPrintable(QString("%1, %2").arg(u).arg(v)));
    }
    // Without this check, channels of nothing but NaN would pass the loop. The turned grid of 5 x
    // 4 cells fills about half of its bounding box, 20 of some 38 cell areas, so a fifth leaves
    // room for nodes lost at the edges.
    QVERIFY(arrows > grid.getNodeCount() / 5);

    // The channel is found by name. If the name is absent the index stays -1, which the check
    // after the loop rejects.
    int temperature = -1;
    for (int k = 0; k < reader.channelCount(); ++k) {
        if (reader.channelName(k) == (model == "WRF" ? "T2" : "temp"))
            temperature = k;
    }
    QVERIFY(temperature >= 3);
    for (int j = 0; j < TurnedGrid::rows; ++j) {
        for (int i = 0; i < TurnedGrid::columns; ++i) {
            // The file's float positions of the node, as its mesh holds them.
            const double lon = float(TurnedGrid::lon(angle, i, j)), lat = float(TurnedGrid::lat(angle, i, j));
            std::vector<float> values;
            QVERIFY(reader.probeMesh(0, lon, lat, {0, 1, temperature}, values));
            QCOMPARE(values[2], float(100 + i + 10 * j));
            // Turning changes a vector's direction but not its length, so the length is still the
            // x component at the mass point: 2.5 at i = 2 for WRF, and 1 for the others.
            const double along = model == "WRF" ? i + 0.5 : 1.0;
            QVERIFY(std::abs(std::hypot(values[0], values[1]) - along) < 1e-4);
            QVERIFY(std::abs(std::atan2(values[1], values[0]) - angle) < tolerance);
        }
    }
    // Between nodes: the field is linear in the indices, and so in longitude and latitude.
    std::vector<float> values;
    // Halfway between node (2, 1), which holds 112, and node (3, 2), which holds 123; hence the
    // 117.5 expected below.
    const double lon = 0.5 * (TurnedGrid::lon(angle, 2, 1) + TurnedGrid::lon(angle, 3, 2));
    const double lat = 0.5 * (TurnedGrid::lat(angle, 2, 1) + TurnedGrid::lat(angle, 3, 2));
    QVERIFY(reader.probeMesh(0, lon, lat, {temperature}, values));
    QVERIFY(std::abs(values[0] - 117.5f) < 1e-3);
    // A point far from the grid is not an error: the probe still returns true, and NaN says that
    // there is no value.
    QVERIFY(reader.probeMesh(0, 0.0, 0.0, {temperature}, values));
    QVERIFY(std::isnan(values[0]));
}

void NetcdfMeshTest::opensUnstructuredMeshes_data()
{
    QTest::addColumn<QString>("cdl");
    QTest::addColumn<QString>("said");
    // Two triangles over the square (0, 0) … (2, 2): nodes 0 (0,0), 1 (2,0), 2 (2,2), 3 (0,2).
    const QString ugrid =
        "dimensions: time = 1 ; nMesh2_node = 4 ; nMesh2_face = 2 ; nMaxMesh2_face_nodes = 3 ;\nvariables:\n"
        "  double time(time) ; time:units = \"hours since 2000-01-01\" ;\n"
        "  int Mesh2 ; Mesh2:cf_role = \"mesh_topology\" ; Mesh2:topology_dimension = 2 ;\n"
        "    Mesh2:node_coordinates = \"Mesh2_node_x Mesh2_node_y\" ;\n"
        "    Mesh2:face_node_connectivity = \"Mesh2_face_nodes\" ;\n"
        "  int Mesh2_face_nodes(nMesh2_face, nMaxMesh2_face_nodes) ; Mesh2_face_nodes:start_index = 1 ;\n"
        "  double Mesh2_node_x(nMesh2_node) ; Mesh2_node_x:standard_name = \"longitude\" ;\n"
        "  double Mesh2_node_y(nMesh2_node) ; Mesh2_node_y:standard_name = \"latitude\" ;\n"
        "  float u(time, nMesh2_node) ; u:mesh = \"Mesh2\" ; u:location = \"node\" ;\n"
        "  float v(time, nMesh2_node) ; v:mesh = \"Mesh2\" ; v:location = \"node\" ;\n"
        "  float depth(time, nMesh2_face) ; depth:mesh = \"Mesh2\" ; depth:location = \"face\" ;\n"
        "data:\n  time = 0 ;\n  Mesh2_face_nodes = 1, 2, 3, 1, 3, 4 ;\n"
        "  Mesh2_node_x = 0, 2, 2, 0 ;\n  Mesh2_node_y = 0, 0, 2, 2 ;\n"
        "  u = 0, 2, 2, 0 ;\n  v = 1, 1, 3, 3 ;\n  depth = 10, 20 ;\n";
    // With start_index = 1 the faces (1, 2, 3) and (1, 3, 4) mean nodes 0, 1, 2 and 0, 2, 3, split
    // along the diagonal y = x. At the nodes u equals x and v equals 1 + y, while depth is 10 on
    // the face below the diagonal and 20 on the one above.
    QTest::newRow("UGRID, values on nodes and faces")
        << ugrid << "- Grid: UGRID mesh 'Mesh2', 4 nodes, 2 faces; 'u' on its nodes.";
    // The same mesh without UGRID attributes. nv is declared with the corners first, so an element
    // is a column of the table: 1, 2, 3 and 1, 3, 4. No start_index is given, so the reader has to
    // find from the table that numbering begins at 1.
    QTest::newRow("node longitudes and latitudes with an element table")
        << "dimensions: time = 1 ; node = 4 ; nele = 2 ; three = 3 ;\nvariables:\n"
           "  double time(time) ; time:units = \"hours since 2000-01-01\" ;\n"
           "  float lon(node) ; lon:units = \"degrees_east\" ; float lat(node) ; lat:units = \"degrees_north\" ;\n"
           "  int nv(three, nele) ;\n"
           "  float u(time, node) ; float v(time, node) ; float depth(time, nele) ;\n"
           "data:\n  time = 0 ;\n  lon = 0, 2, 2, 0 ;\n  lat = 0, 0, 2, 2 ;\n  nv = 1, 1, 2, 3, 3, 4 ;\n"
           "  u = 0, 2, 2, 0 ;\n  v = 1, 1, 3, 3 ;\n  depth = 10, 20 ;\n"
        << "- Grid: 2 elements of 'nv' on 4 nodes ('lon', 'lat'), numbered from 1.";
}

// Values on nodes are exact at the nodes and linear within the triangles;
// values on faces fill their face; texels outside the mesh are no data.
void NetcdfMeshTest::opensUnstructuredMeshes()
{
    QFETCH(QString, cdl);
    QFETCH(QString, said);
    const QString path = write(cdl);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY2(QString::fromStdString(opened.out).contains(said), opened.out.c_str());
    const DatasetReader &reader = *opened.dataset->getReader();
    int depth = -1;
    for (int k = 0; k < reader.channelCount(); ++k) {
        if (reader.channelName(k) == "depth")
            depth = k;
    }
    QVERIFY(depth >= 3);
    // These repeat the numbers of both CDL texts, so a change there has to be made here as well.
    const float nodeU[4] = {0, 2, 2, 0}, nodeV[4] = {1, 1, 3, 3};
    const double nodeX[4] = {0, 2, 2, 0}, nodeY[4] = {0, 0, 2, 2};
    std::vector<float> values;
    for (int n = 0; n < 4; ++n) {
        QVERIFY(reader.probeMesh(0, nodeX[n], nodeY[n], {0, 1}, values));
        QCOMPARE(values[0], nodeU[n]);
        QCOMPARE(values[1], nodeV[n]);
    }
    // (1.5, 0.5) lies in face 0, (0.5, 1.5) in face 1; u = x, v = 1 + y there.
    QVERIFY(reader.probeMesh(0, 1.5, 0.5, {0, 1, depth}, values));
    QVERIFY(std::abs(values[0] - 1.5f) < 1e-5 && std::abs(values[1] - 1.5f) < 1e-5);
    QCOMPARE(values[2], 10.0f);
    QVERIFY(reader.probeMesh(0, 0.5, 1.5, {depth}, values));
    QCOMPARE(values[0], 20.0f);

    std::vector<std::vector<float>> channels;
    QVERIFY(reader.readTimestep(0, channels));
    const GridGeometry &grid = *opened.dataset->getGrid();
    int inside = 0;
    for (int n = 0; n < grid.getNodeCount(); ++n) {
        const double x = grid.getPositionX(n), y = grid.getPositionY(n);
        // The margin keeps nodes on the edge at 2 among the value checks even if rounding puts
        // their position slightly above it.
        if (x > 2.0 + 1e-4 || y > 2.0 + 1e-4) {
            QVERIFY(std::isnan(channels[0][size_t(n)]));
            continue;
        }
        ++inside;
        // u and v are linear over the whole square, so one formula serves both triangles.
        QVERIFY(std::abs(channels[0][size_t(n)] - float(x)) < 1e-4);
        QVERIFY(std::abs(channels[1][size_t(n)] - float(1.0 + y)) < 1e-4);
        // Nodes within 1e-3 of the diagonal could be given to either face, so their depth is left
        // unchecked.
        if (y < x - 1e-3)
            QCOMPARE(channels[depth][size_t(n)], 10.0f);
        else if (y > x + 1e-3)
            QCOMPARE(channels[depth][size_t(n)], 20.0f);
    }
    // Makes sure that some nodes were really compared; a grid lying wholly outside the mesh would
    // otherwise pass.
    QVERIFY(inside >= 4);
}

void NetcdfMeshTest::refusesGridHeldElsewhere()
{
    // u carries the grid_file attribute and v does not, so one variable has to be enough for the
    // message. The dataset must not open at all, so no data values are written.
    const QString path = write(
        "dimensions: time = 1 ; ncells = 20 ;\nvariables:\n"
        "  double time(time) ; time:units = \"hours since 2000-01-01\" ;\n"
        "  float u(time, ncells) ; u:grid_file = \"icon_grid_0010_R02B04_G.nc\" ;\n"
        "  float v(time, ncells) ;\n");
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = openFile(path);
    QVERIFY(!opened.dataset);
    QVERIFY2(QString::fromStdString(opened.err)
                 .contains("its grid lives in another file, 'icon_grid_0010_R02B04_G.nc' (its grid_file "
                           "attribute); open it with --grid FILE."),
             opened.err.c_str());
}

void NetcdfMeshTest::readsGridFromItsOwnFile_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<float>("expected");
    // Two triangles in radians over (0, 0) … (2, 2) degrees; the second cell holds 20.
    const double r = pi / 180.0;
    // The corners are in radians; %1 is 2 degrees, written with 17 digits so that the double
    // survives the text. Cell 0 is (0, 0), (2, 0), (2, 2) and cell 1 is (0, 0), (2, 2), (0, 2).
    // Both cell centres are at 0, so they cannot tell the cells apart: the corners must put the
    // probe at (0.5, 1.5) into cell 1.
    QTest::newRow("ICON cells")
        << "dimensions: time = 1 ; ncells = 2 ;\nvariables:\n"
           "  double time(time) ; time:units = \"hours since 2000-01-01\" ;\n"
           "  float u(time, ncells) ; u:grid_file = \"grid.nc\" ; float v(time, ncells) ;\n"
           "  float temp(time, ncells) ;\n"
           "data:\n  time = 0 ;\n  u = 1, 2 ;\n  v = 0, 0 ;\n  temp = 10, 20 ;\n"
        << QString("dimensions: cell = 2 ; nv = 3 ;\nvariables:\n"
                   "  double clon(cell) ; clon:units = \"radian\" ; clon:bounds = \"clon_vertices\" ;\n"
                   "  double clat(cell) ; clat:units = \"radian\" ; clat:bounds = \"clat_vertices\" ;\n"
                   "  double clon_vertices(cell, nv) ; double clat_vertices(cell, nv) ;\n"
                   "data:\n  clon = 0, 0 ;\n  clat = 0, 0 ;\n"
                   "  clon_vertices = 0, %1, %1, 0, %1, 0 ;\n  clat_vertices = 0, 0, %1, 0, %1, %1 ;\n")
               .arg(2 * r, 0, 'g', 17)
        << 0.5 << 1.5 << 20.0f;
    // Dimension names differ between the two files, y and x against ny and nx, but the lengths 2
    // and 3 agree. The probe sits on node (1, 1), stored at 1 * 3 + 1 = 4, where temp is 5.
    QTest::newRow("2-D longitudes and latitudes")
        << "dimensions: y = 2 ; x = 3 ;\nvariables:\n  float u(y, x) ; float v(y, x) ; float temp(y, x) ;\n"
           "data:\n  u = 1, 1, 1, 1, 1, 1 ;\n  v = 0, 0, 0, 0, 0, 0 ;\n  temp = 1, 2, 3, 4, 5, 6 ;\n"
        << QString("dimensions: ny = 2 ; nx = 3 ;\nvariables:\n"
                   "  float nav_lon(ny, nx) ; nav_lon:units = \"degrees_east\" ;\n"
                   "  float nav_lat(ny, nx) ; nav_lat:units = \"degrees_north\" ;\n"
                   "data:\n  nav_lon = 10, 11, 12, 10.5, 11.5, 12.5 ;\n  nav_lat = 40, 40, 40, 41, 41, 41 ;\n")
        << 11.5 << 41.0 << 5.0f;
}

// --grid FILE: the grid comes from a file of its own, matched by the lengths
// of the field's dimensions.
void NetcdfMeshTest::readsGridFromItsOwnFile()
{
    QFETCH(QString, data);
    QFETCH(QString, grid);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(float, expected);
    const QString dataPath = write(data);
    const QString gridPath = write(grid);
    QVERIFY(!dataPath.isEmpty() && !gridPath.isEmpty());
    DatasetOptions options;
    // Has to be set before the reader is built, because the options go in through its constructor.
    // The path is encoded in the same way as that of the data file.
    options.gridPath = QFile::encodeName(gridPath).toStdString();
    const OpenedDataset opened =
        openWith(std::make_shared<NetcdfReader>(QFile::encodeName(dataPath).toStdString(), options));
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY2(QString::fromStdString(opened.out).contains("- Grid from '" + gridPath + "'."), opened.out.c_str());
    const DatasetReader &reader = *opened.dataset->getReader();
    int temperature = -1;
    for (int k = 0; k < reader.channelCount(); ++k) {
        if (reader.channelName(k) == "temp")
            temperature = k;
    }
    std::vector<float> values;
    QVERIFY(reader.probeMesh(0, x, y, {temperature}, values));
    QCOMPARE(values[0], expected);
}

// Returns the result of execSelectedTests. The files written by the rows last until the test
// object goes out of scope here.
int runNetcdfMeshTests(int argc, char **argv)
{
    NetcdfMeshTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "NetcdfMeshTest.moc"
