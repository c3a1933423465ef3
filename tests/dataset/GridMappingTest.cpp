/*
 * Checks that grids whose axes are projection coordinates end up north up, with each node at the
 * right longitude and latitude. Most tests build a small grid as CDL text, have it written as a
 * NetCDF file in a temporary folder, open that file through the reader process and ask the
 * resulting dataset where its nodes lie. The expected positions come from PROJ definitions,
 * published examples or a rotation worked out here with vectors, so they don't rest on the
 * attributes under test. Other rows cover grids that get no locations, and the last test builds
 * node locations directly, without a file, to check interpolation between nodes.
 */
#include "SelectedTests.h"
#include "NetcdfFixture.h"
#include "OpenedDataset.h"
#include "dataset/Dataset.h"
#include "dataset/NodeLocations.h"
#include "formats/FormatRegistry.h"
#include "formats/netcdf/GridMapping.h"
#include "reader/ProcessReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// CDL of u, v on a grid of the x and y values given, in units, tied to the
// grid mapping variable crs with the attributes given.
QString projectedCdl(const QString &mapping, const QVector<double> &xs, const QVector<double> &ys, const QString &units,
                     const QString &axes = QStringLiteral("projection_%1_coordinate"))
{
    // Seventeen significant digits bring a double back unchanged from its text form, so the axis
    // values in the file equal those the tests compute with. Fewer digits would blur coordinates
    // such as 2963503.91.
    QStringList x;
    QStringList y;
    QStringList zeros;
    for (double value : xs)
        x << QString::number(value, 'g', 17);
    for (double value : ys)
        y << QString::number(value, 'g', 17);
    // CDL lists one value per node for u and for v, so a grid of 3 by 3 needs nine zeros. The
    // field values don't matter here, only that the variables are complete and carry the grid
    // mapping.
    for (int k = 0; k < xs.size() * ys.size(); ++k)
        zeros << "0";
    // An axes text without "%1", such as an empty one, leaves both standard_name attributes out of
    // the CDL altogether. With the default, the x axis becomes projection_x_coordinate and the y
    // axis projection_y_coordinate.
    const QString xStandard = axes.contains("%1") ? axes.arg("x") : QString();
    const QString yStandard = axes.contains("%1") ? axes.arg("y") : QString();
    const QString standardX = xStandard.isEmpty() ? QString() : " x:standard_name = \"" + xStandard + "\" ;";
    const QString standardY = yStandard.isEmpty() ? QString() : " y:standard_name = \"" + yStandard + "\" ;";
    // The two sizes fill %1 and %2 first. The seven strings then go in with a single arg call,
    // which replaces %3 to %9 in one pass, so a percent sign inside one of the strings can't be
    // taken for a place marker. The unit %3 serves both axes and the zeros %9 both fields. Tests
    // edit this text afterwards with replace, so its exact spacing matters to them.
    return QString("dimensions: y = %1 ; x = %2 ;\nvariables:\n"
                   "  double x(x) ; x:units = \"%3\" ;%4\n"
                   "  double y(y) ; y:units = \"%3\" ;%5\n"
                   "  int crs ; %6\n"
                   "  float u(y, x) ; u:grid_mapping = \"crs\" ;\n  float v(y, x) ; v:grid_mapping = \"crs\" ;\n"
                   "data:\n  x = %7 ;\n  y = %8 ;\n  u = %9 ;\n  v = %9 ;\n")
        .arg(ys.size()).arg(xs.size()).arg(units, standardX, standardY, mapping, x.join(", "), y.join(", "),
                                             zeros.join(", "));
}

// The location the dataset gives node (i, j).
bool nodeLocation(const Dataset &dataset, int i, int j, double &longitude, double &latitude)
{
    // All four corners are the same node and the first one carries the whole weight, so the
    // interpolation reduces to that node's own location. The result is false where the node has
    // none.
    const int node = dataset.getGrid()->getIndex(i, j);
    const int corners[4] = {node, node, node, node};
    const float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    return dataset.getNodeLocations().at(corners, weights, longitude, latitude);
}

// Longitudes compared on the circle.
double longitudeDifference(double a, double b)
{
    // The remainder lies between -180 and 180, so values on both sides of the antimeridian count
    // as close: 179.9 and -179.9 differ by 359.8, which becomes -0.2 and then 0.2.
    return std::fabs(std::remainder(a - b, 360.0));
}

// The geographic position of rotated (longitude, latitude) for a rotated
// north pole at (poleLongitude, poleLatitude), by turning unit vectors: the
// rotated z axis is the pole, the rotated x axis the point 90 degrees from
// it on the pole's meridian, beyond the pole.
void unrotate(double rotatedLongitude, double rotatedLatitude, double poleLongitude, double poleLatitude,
              double &longitude, double &latitude)
{
    // Degrees to radians, with pi taken from acos(-1). Dividing by the same factor turns the
    // results back into degrees.
    const double d = std::acos(-1.0) / 180.0;
    const auto unit = [d](double lon, double lat, double v[3]) {
        v[0] = std::cos(lat * d) * std::cos(lon * d);
        v[1] = std::cos(lat * d) * std::sin(lon * d);
        v[2] = std::sin(lat * d);
    };
    double pole[3];
    double origin[3];
    double r[3];
    unit(poleLongitude, poleLatitude, pole);
    // For the pole at longitude -162, latitude 39.25 this is longitude 18, latitude 50.75. It is
    // at right angles to the pole vector, as the x axis of the rotated frame must be.
    unit(poleLongitude + 180.0, 90.0 - poleLatitude, origin);
    unit(rotatedLongitude, rotatedLatitude, r);
    // The cross product of z and x gives y, in that order. Swapping the two would mirror the
    // rotated longitudes, east for west.
    const double side[3] = {pole[1] * origin[2] - pole[2] * origin[1], pole[2] * origin[0] - pole[0] * origin[2],
                            pole[0] * origin[1] - pole[1] * origin[0]};
    double g[3];
    // The components of r along the rotated axes, multiplied by those axes as seen in the
    // geographic frame, add up to the same point in geographic coordinates.
    for (int k = 0; k < 3; ++k)
        g[k] = r[0] * origin[k] + r[1] * side[k] + r[2] * pole[k];
    latitude = std::asin(g[2]) / d;
    longitude = std::atan2(g[1], g[0]) / d;
}

} // namespace

// Grids in projection coordinates: shown north up, every node located on
// the earth as PROJ locates it.
class TestGridMapping : public QObject
{
    Q_OBJECT

private:
    // Holds the files of all tests and is deleted with them when the test object goes. Qt Test
    // runs all functions and data rows on the one object, so the folder lasts for the whole run.
    QTemporaryDir folder;
    // Numbers the files across all rows, m1, m2 and so on, so that no row writes over the file of
    // an earlier one.
    int files = 0;

    // Callers take an empty path as a failure to write the file and check for it before they open
    // anything.
    QString write(const QString &cdl, const QString &kind = QStringLiteral("nc3"))
    {
        return writeNetcdf(folder.path(), QString("m%1").arg(++files), cdl, kind);
    }

    // Through the reader process, as the window opens a file.
    OpenedDataset open(const QString &path)
    {
        return openWith(std::make_shared<ProcessReader>(FormatRegistry::Netcdf, QFile::encodeName(path).toStdString(),
                                                        DatasetOptions()));
    }

private slots:
    // Qt Test finds these slots by name: the slot with the _data suffix fills the table, and its
    // partner runs once for each row. Renaming one of a pair without the other would leave the
    // test without its rows.
    void nodesLieWherePROJPutsThem_data();
    void nodesLieWherePROJPutsThem();
    void publishedExamples_data();
    void publishedExamples();
    void crsWktComesBeforeTheAttributes();
    void fieldsWithoutVelocityAreLocated();
    void gridsThatAreNotProjected_data();
    void gridsThatAreNotProjected();
    void locationsBetweenNodesFollowTheSphere_data();
    void locationsBetweenNodesFollowTheSphere();
};

// Each row describes one coordinate system twice, as CF attributes for the file and as a
// definition for PROJ. Both must agree on the ellipsoid, offsets and units, or the nodes would
// differ for reasons that have nothing to do with the reader.
void TestGridMapping::nodesLieWherePROJPutsThem_data()
{
    QTest::addColumn<QString>("mapping");       // CF attributes of crs
    QTest::addColumn<QVector<double>>("xs");
    QTest::addColumn<QVector<double>>("ys");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("axes");          // the standard names of x and y ("%1" for x or y), or none
    QTest::addColumn<QString>("definition");    // the same system as PROJ knows it
    QTest::addColumn<double>("factor");         // PROJ's units per unit of x and y

    const QString wgs84 = " crs:semi_major_axis = 6378137. ; crs:inverse_flattening = 298.257223563 ;";
    const QString grs80 = " crs:semi_major_axis = 6378137. ; crs:inverse_flattening = 298.257222101 ;";
    const QString projection = "projection_%1_coordinate";
    // The false easting follows the unit of the axes in the file but is in metres for PROJ: 100 km
    // there, +x_0=100000 here. The factor of 1000 turns the axis values into metres in the same
    // way. With an empty axes text, the grid has to be recognized without standard names.
    QTest::newRow("Lambert conformal conic, km, no standard names")
        << "crs:grid_mapping_name = \"lambert_conformal_conic\" ; crs:standard_parallel = 33., 45. ;"
           " crs:longitude_of_central_meridian = -97. ; crs:latitude_of_projection_origin = 40. ;"
           " crs:false_easting = 100. ;" + wgs84
        << QVector<double>{-2000, 0, 2500} << QVector<double>{-1500, 0, 1200} << "km" << QString()
        << "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=40 +lon_0=-97 +x_0=100000 +ellps=WGS84 +type=crs" << 1000.0;
    // The middle node, at x = 0 and y = 0, is the pole itself, where longitude has no meaning. The
    // test therefore compares only its latitude.
    QTest::newRow("polar stereographic around the pole (EPSG:3413)")
        << "crs:grid_mapping_name = \"polar_stereographic\" ; crs:straight_vertical_longitude_from_pole = -45. ;"
           " crs:latitude_of_projection_origin = 90. ; crs:standard_parallel = 70. ;" + wgs84
        << QVector<double>{-3000000, 0, 3000000} << QVector<double>{-3000000, 0, 3000000} << "m" << projection
        << "EPSG:3413" << 1.0;
    // The middle column, x = 500000, equals the false easting and so lies on the central meridian,
    // 15 degrees east. The columns on either side are 200 km from it.
    QTest::newRow("transverse Mercator (UTM 33N, EPSG:32633)")
        << "crs:grid_mapping_name = \"transverse_mercator\" ; crs:scale_factor_at_central_meridian = 0.9996 ;"
           " crs:longitude_of_central_meridian = 15. ; crs:latitude_of_projection_origin = 0. ;"
           " crs:false_easting = 500000. ; crs:false_northing = 0. ;" + wgs84
        << QVector<double>{300000, 500000, 700000} << QVector<double>{4000000, 5000000, 6000000} << "m" << projection
        << "EPSG:32633" << 1.0;
    QTest::newRow("Mercator (EPSG:3395)")
        << "crs:grid_mapping_name = \"mercator\" ; crs:longitude_of_projection_origin = 0. ;"
           " crs:scale_factor_at_projection_origin = 1. ;" + wgs84
        << QVector<double>{-5000000, 0, 15000000} << QVector<double>{-8000000, 0, 8000000} << "m" << projection
        << "EPSG:3395" << 1.0;
    QTest::newRow("Albers equal area (CONUS, EPSG:5070)")
        << "crs:grid_mapping_name = \"albers_conical_equal_area\" ; crs:standard_parallel = 29.5, 45.5 ;"
           " crs:longitude_of_central_meridian = -96. ; crs:latitude_of_projection_origin = 23. ;"
           " crs:false_easting = 0. ; crs:false_northing = 0. ;" + grs80
        << QVector<double>{-2300000, 0, 2200000} << QVector<double>{300000, 1500000, 3100000} << "m" << projection
        << "EPSG:5070" << 1.0;
    QTest::newRow("Lambert azimuthal equal area (Europe, EPSG:3035)")
        << "crs:grid_mapping_name = \"lambert_azimuthal_equal_area\" ; crs:longitude_of_projection_origin = 10. ;"
           " crs:latitude_of_projection_origin = 52. ; crs:false_easting = 4321000. ; crs:false_northing = 3210000. ;"
           + grs80
        << QVector<double>{2500000, 4321000, 7000000} << QVector<double>{1500000, 3210000, 5500000} << "m"
        << projection << "EPSG:3035" << 1.0;
    // PROJ takes geostationary coordinates as the scanning angle times the height, so the factor
    // is the height: 0.1 rad becomes 3578602.3 m. The corners are about 0.141 rad from the centre
    // of view, still within the earth's disc of roughly 0.15 rad, so every node has a location.
    QTest::newRow("geostationary, scanning angles in radians")
        << "crs:grid_mapping_name = \"geostationary\" ; crs:perspective_point_height = 35786023. ;"
           " crs:longitude_of_projection_origin = -75. ; crs:sweep_angle_axis = \"x\" ;"
           " crs:semi_major_axis = 6378137. ; crs:semi_minor_axis = 6356752.31414 ;"
        << QVector<double>{-0.1, 0.0, 0.1} << QVector<double>{-0.1, 0.0, 0.1} << "rad" << projection
        << "+proj=geos +h=35786023 +lon_0=-75 +sweep=x +a=6378137 +b=6356752.31414 +type=crs" << 35786023.0;
}

void TestGridMapping::nodesLieWherePROJPutsThem()
{
    QFETCH(QString, mapping);
    QFETCH(QVector<double>, xs);
    QFETCH(QVector<double>, ys);
    QFETCH(QString, units);
    QFETCH(QString, axes);
    QFETCH(QString, definition);
    QFETCH(double, factor);
    const QString path = write(projectedCdl(mapping, xs, ys, units, axes));
    QVERIFY(!path.isEmpty());
    // The checks on opened.dataset come first because a failed open leaves it null. The error text
    // then becomes the failure message.
    const OpenedDataset opened = open(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    const Dataset &dataset = *opened.dataset;
    // North up and geographic are separate properties: the axes here run along the projection's x
    // and y, not along longitude and latitude.
    QVERIFY(dataset.isNorthUp());
    QVERIFY(!dataset.isGeographic());
    QVERIFY2(opened.out.find("shown north up; the read-out gives longitude and latitude.") != std::string::npos,
             opened.out.c_str());
    // The reference is built from the PROJ definition rather than from the file's attributes. It
    // takes x and y in the file's units and scales both with the factor, so the loop can pass the
    // axis values as they are.
    GridMapping proj = GridMapping::fromDefinition(definition.toStdString(), factor, factor);
    for (int j = 0; j < ys.size(); ++j) {
        for (int i = 0; i < xs.size(); ++i) {
            double expectedLongitude = 0.0;
            double expectedLatitude = 0.0;
            QVERIFY2(proj.locate(xs[i], ys[j], expectedLongitude, expectedLatitude), proj.problem().c_str());
            double longitude = 0.0;
            double latitude = 0.0;
            // Here i counts along x and j along y, both in the order of the file, so node (i, j)
            // belongs to xs[i] and ys[j]. An axis turned round or swapped while opening would show
            // up as a mismatch.
            QVERIFY(nodeLocation(dataset, i, j, longitude, latitude));
            const QString where = QString("node (%1, %2): %3, %4 for %5, %6")
                                      .arg(i).arg(j).arg(longitude).arg(latitude).arg(expectedLongitude)
                                      .arg(expectedLatitude);
            // The limit of 1e-4 degrees is about 11 m on the ground. Node locations are built from
            // floats, whose steps near 180 degrees are about 1.5e-5, so a tighter limit would soon
            // test float rounding instead of the projection.
            QVERIFY2(std::fabs(latitude - expectedLatitude) < 1e-4, qPrintable(where));
            // At the pole every longitude is right.
            if (std::fabs(expectedLatitude) < 89.9999)
                QVERIFY2(longitudeDifference(longitude, expectedLongitude) < 1e-4, qPrintable(where));
        }
    }
}

// Each row places a published point at the second value of both axes. The values around it only
// complete an increasing axis, so the spacing is uneven and just the middle node is compared.
void TestGridMapping::publishedExamples_data()
{
    QTest::addColumn<QString>("cdl");
    QTest::addColumn<double>("longitude");      // of node (1, 1)
    QTest::addColumn<double>("latitude");
    // Lambert conic conformal (2SP), Texas South Central on NAD27 in US survey
    // feet: 28°30'N 96°W lies at E 2963503.91 ftUS, N 254759.80 ftUS.
    QTest::newRow("Lambert conformal conic, US survey feet")
        << projectedCdl("crs:grid_mapping_name = \"lambert_conformal_conic\" ;"
                        " crs:standard_parallel = 28.383333333333333, 30.283333333333333 ;"
                        " crs:longitude_of_central_meridian = -99. ; crs:latitude_of_projection_origin = 27.833333333333333 ;"
                        " crs:false_easting = 2000000. ; crs:false_northing = 0. ;"
                        " crs:semi_major_axis = 6378206.4 ; crs:inverse_flattening = 294.9786982 ;",
                        {2900000, 2963503.91, 3000000}, {200000, 254759.80, 300000}, "US_survey_foot")
        << -96.0 << 28.5;
    // Polar stereographic (variant B), Australian Antarctic on WGS 84:
    // 75°S 120°E lies at E 7255380.79 m, N 7053389.56 m.
    QTest::newRow("polar stereographic, south")
        << projectedCdl("crs:grid_mapping_name = \"polar_stereographic\" ; crs:straight_vertical_longitude_from_pole = 70. ;"
                        " crs:latitude_of_projection_origin = -90. ; crs:standard_parallel = -71. ;"
                        " crs:false_easting = 6000000. ; crs:false_northing = 6000000. ;"
                        " crs:semi_major_axis = 6378137. ; crs:inverse_flattening = 298.257223563 ;",
                        {7000000, 7255380.79, 7500000}, {7000000, 7053389.56, 7100000}, "m")
        << 120.0 << -75.0;
    // The geostationary example of the GOES-R product user's guide.
    QTest::newRow("geostationary (GOES-16)")
        << projectedCdl("crs:grid_mapping_name = \"geostationary\" ; crs:perspective_point_height = 35786023. ;"
                        " crs:longitude_of_projection_origin = -75. ; crs:sweep_angle_axis = \"x\" ;"
                        " crs:semi_major_axis = 6378137. ; crs:semi_minor_axis = 6356752.31414 ;",
                        {-0.03, -0.024052, 0.0}, {0.09, 0.095340, 0.1}, "rad")
        << -84.690932 << 33.846162;
    // Rotated pole (EURO-CORDEX): the rotated origin lies 90° from the pole
    // on its meridian, beyond it.
    QTest::newRow("rotated pole, origin")
        << projectedCdl("crs:grid_mapping_name = \"rotated_latitude_longitude\" ; crs:grid_north_pole_latitude = 39.25 ;"
                        " crs:grid_north_pole_longitude = -162. ;",
                        {-1, 0, 1}, {-1, 0, 1}, "degrees", "grid_%1")
            .replace("grid_x", "grid_longitude").replace("grid_y", "grid_latitude")
        << 18.0 << 50.75;
}

void TestGridMapping::publishedExamples()
{
    QFETCH(QString, cdl);
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    const QString path = write(cdl);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = open(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY(opened.dataset->isNorthUp());
    double lon = 0.0;
    double lat = 0.0;
    // The message is the console output of the open, since that is where the reader says why a
    // grid has no longitudes and latitudes.
    QVERIFY2(nodeLocation(*opened.dataset, 1, 1, lon, lat), opened.out.c_str());
    // Tighter than the comparison with PROJ, but still above the float steps of about 7.6e-6
    // degrees between 64 and 128, where the longitudes of most rows lie.
    QVERIFY2(longitudeDifference(lon, longitude) < 2e-5 && std::fabs(lat - latitude) < 2e-5,
             qPrintable(QString("%1, %2").arg(lon, 0, 'f', 7).arg(lat, 0, 'f', 7)));
}

// The WKT and the attributes describe different poles on purpose, so the node positions reveal
// which of them was used. By the WKT the rotated origin lies at 18, 50.75; by the attributes, with
// the pole at 30, 10, it would lie at -150, 80.
void TestGridMapping::crsWktComesBeforeTheAttributes()
{
    // The rotated grid's corners turned by hand; the attributes name another pole.
    const QString wkt = "GEOGCRS[\\\"Rotated\\\",BASEGEOGCRS[\\\"WGS 84\\\",DATUM[\\\"World Geodetic System 1984\\\","
                        "ELLIPSOID[\\\"WGS 84\\\",6378137,298.257223563]]],"
                        "DERIVINGCONVERSION[\\\"Pole rotation\\\",METHOD[\\\"PROJ ob_tran o_proj=longlat\\\"],"
                        "PARAMETER[\\\"o_lon_p\\\",0,ANGLEUNIT[\\\"degree\\\",0.0174532925199433]],"
                        "PARAMETER[\\\"o_lat_p\\\",39.25,ANGLEUNIT[\\\"degree\\\",0.0174532925199433]],"
                        "PARAMETER[\\\"lon_0\\\",18,ANGLEUNIT[\\\"degree\\\",0.0174532925199433]]],"
                        "CS[ellipsoidal,2],AXIS[\\\"longitude\\\",east,ANGLEUNIT[\\\"degree\\\",0.0174532925199433]],"
                        "AXIS[\\\"latitude\\\",north,ANGLEUNIT[\\\"degree\\\",0.0174532925199433]]]";
    // The quotes within the WKT carry a backslash in the CDL text, as they stand inside a quoted
    // attribute. The replacements turn grid_x and grid_y into the standard names of rotated axes,
    // grid_longitude and grid_latitude.
    const QString cdl = projectedCdl("crs:grid_mapping_name = \"rotated_latitude_longitude\" ;"
                                     " crs:grid_north_pole_latitude = 10. ; crs:grid_north_pole_longitude = 30. ;"
                                     " crs:crs_wkt = \"" + wkt + "\" ;",
                                     {-20, 0, 25}, {-10, 0, 30}, "degrees", "grid_%1")
                            .replace("grid_x", "grid_longitude")
                            .replace("grid_y", "grid_latitude");
    const QString path = write(cdl);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = open(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    // These must repeat the axis values written into the CDL above, since the expected positions
    // are computed from them.
    const double xs[] = {-20, 0, 25};
    const double ys[] = {-10, 0, 30};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            double expectedLongitude = 0.0;
            double expectedLatitude = 0.0;
            // The pole at -162, 39.25 matches the WKT: its lon_0 of 18 is the pole's longitude
            // plus 180, and its o_lat_p is the pole's latitude.
            unrotate(xs[i], ys[j], -162.0, 39.25, expectedLongitude, expectedLatitude);
            double lon = 0.0;
            double lat = 0.0;
            QVERIFY(nodeLocation(*opened.dataset, i, j, lon, lat));
            QVERIFY2(longitudeDifference(lon, expectedLongitude) < 1e-4 && std::fabs(lat - expectedLatitude) < 1e-4,
                     qPrintable(QString("(%1, %2): %3, %4 for %5, %6").arg(i).arg(j).arg(lon).arg(lat)
                                    .arg(expectedLongitude).arg(expectedLatitude)));
        }
    }
}

void TestGridMapping::fieldsWithoutVelocityAreLocated()
{
    QString cdl = projectedCdl("crs:grid_mapping_name = \"lambert_conformal_conic\" ; crs:standard_parallel = 25. ;"
                               " crs:longitude_of_central_meridian = -95. ; crs:latitude_of_projection_origin = 25. ;",
                               {-100, 0, 100}, {0, 100}, "km");
    // Turns u and v into tmp and rh in both the declarations and the data, and keeps their
    // grid_mapping attributes. A replace that finds nothing changes nothing, so if the wording of
    // projectedCdl changes, u and v stay and the check on hasVelocity fails.
    cdl.replace("float u(y, x) ; u:", "float tmp(y, x) ; tmp:").replace("float v(y, x) ; v:", "float rh(y, x) ; rh:")
        .replace("  u = ", "  tmp = ").replace("  v = ", "  rh = ");
    const QString path = write(cdl);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = open(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QVERIFY(!opened.dataset->hasVelocity());
    QVERIFY(opened.dataset->isNorthUp());
    // The grid mapping describes the others: neither a channel nor skipped.
    QVERIFY2(opened.out.find("- Channels: tmp, rh.\n") != std::string::npos, opened.out.c_str());
    QVERIFY2(opened.out.find("skipped") == std::string::npos, opened.out.c_str());
    double lon = 0.0;
    double lat = 0.0;
    // Node (1, 0) has x = 0 and y = 0. Without false easting or northing that is the projection's
    // origin, -95, 25, whatever ellipsoid is assumed, which matters because the attributes give
    // none.
    QVERIFY(nodeLocation(*opened.dataset, 1, 0, lon, lat));
    QVERIFY2(std::fabs(lon + 95.0) < 1e-4 && std::fabs(lat - 25.0) < 1e-4, qPrintable(QString("%1, %2").arg(lon).arg(lat)));
}

// The rows fall into two groups. Without a grid mapping, or with axes that have no length unit,
// the grid isn't treated as projected and the console says nothing of projections. With a mapping
// that can't be used, the grid is still north up, but the console tells why it has no longitudes
// and latitudes.
void TestGridMapping::gridsThatAreNotProjected_data()
{
    QTest::addColumn<QString>("cdl");
    QTest::addColumn<bool>("northUp");
    QTest::addColumn<QString>("console");   // a line of the open, or empty for none about projections
    const QVector<double> xs{0, 1000, 2000};
    const QVector<double> ys{0, 1000};
    // Both references to crs are cut out of the CDL while the variable itself stays. Metres on the
    // axes alone must not be enough to make the grid a projected one.
    QTest::newRow("metres without a grid mapping")
        << projectedCdl("crs:units = \"m\" ;", xs, ys, "m", QString()).replace(" u:grid_mapping = \"crs\" ;", "")
                  .replace(" v:grid_mapping = \"crs\" ;", "")
        << false << QString();
    QTest::newRow("a grid mapping on index axes")
        << projectedCdl("crs:grid_mapping_name = \"lambert_conformal_conic\" ; crs:standard_parallel = 30. ;", xs, ys,
                        "1", QString())
        << false << QString();
    QTest::newRow("a mapping PROJ is not given")
        << projectedCdl("crs:grid_mapping_name = \"oblique_mercator\" ;", xs, ys, "m")
        << true
        << "- Grid in projection coordinates: oblique_mercator ('crs'), shown north up; no longitudes and latitudes in "
           "the read-out: grid mapping 'oblique_mercator' is not one this reader knows.";
    QTest::newRow("Lambert without its parallels")
        << projectedCdl("crs:grid_mapping_name = \"lambert_conformal_conic\" ;", xs, ys, "km")
        << true << "no longitudes and latitudes in the read-out: it gives no standard_parallel.";
}

void TestGridMapping::gridsThatAreNotProjected()
{
    QFETCH(QString, cdl);
    QFETCH(bool, northUp);
    QFETCH(QString, console);
    const QString path = write(cdl);
    QVERIFY(!path.isEmpty());
    const OpenedDataset opened = open(path);
    QVERIFY2(opened.dataset, opened.err.c_str());
    QCOMPARE(opened.dataset->isNorthUp(), northUp);
    // Holds for every row, also for those shown north up: an orientation can be known without any
    // node being located.
    QVERIFY(opened.dataset->getNodeLocations().isEmpty());
    if (console.isEmpty())
        QVERIFY2(opened.out.find("projection") == std::string::npos, opened.out.c_str());
    else
        QVERIFY2(opened.out.find(console.toStdString()) != std::string::npos, opened.out.c_str());
}

// The corners come in the order lower left, lower right, upper left, upper right, and the weights
// follow the same order and add up to 1.
void TestGridMapping::locationsBetweenNodesFollowTheSphere_data()
{
    QTest::addColumn<QVector<float>>("longitudes");     // of four corners
    QTest::addColumn<QVector<float>>("latitudes");
    QTest::addColumn<QVector<float>>("weights");
    QTest::addColumn<bool>("located");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::newRow("on a node") << QVector<float>{10.25f, 11, 10, 11} << QVector<float>{45.5f, 45, 46, 46}
                               << QVector<float>{1, 0, 0, 0} << true << 10.25 << 45.5;
    // A plain average of 179 and -179 would give longitude 0, on the far side of the earth. The
    // right answer is 180.
    QTest::newRow("across the antimeridian") << QVector<float>{179, -179, 179, -179} << QVector<float>{-1, -1, 1, 1}
                                             << QVector<float>{0.25f, 0.25f, 0.25f, 0.25f} << true << 180.0 << 0.0;
    // Around the north pole, every corner at 80 degrees north.
    QTest::newRow("around a pole") << QVector<float>{0, 90, -90, 180} << QVector<float>{80, 80, 80, 80}
                                   << QVector<float>{0.25f, 0.25f, 0.25f, 0.25f} << true << 0.0 << 90.0;
    // A quarter of the way along x and halfway along y gives the left corners 0.75 * 0.5 = 0.375
    // each and the right ones 0.25 * 0.5 = 0.125 each. The longitude is then 2 * 0.25 = 0.5.
    QTest::newRow("along the equator, a quarter of the way")
        << QVector<float>{0, 2, 0, 2} << QVector<float>{0, 0, 0, 0} << QVector<float>{0.375f, 0.125f, 0.375f, 0.125f}
        << true << 0.5 << 0.0;
    QTest::newRow("a corner without a location") << QVector<float>{0, std::nanf(""), 0, 1} << QVector<float>{0, 0, 1, 1}
                                                 << QVector<float>{0.25f, 0.25f, 0.25f, 0.25f} << false << 0.0 << 0.0;
    // Zero times NaN is still NaN, so a corner without weight has to be left out rather than
    // multiplied in. The two corners that remain, at latitudes 0 and 1, give 0.5.
    QTest::newRow("a corner without location that weighs nothing")
        << QVector<float>{0, std::nanf(""), 0, 1} << QVector<float>{0, 0, 1, 1} << QVector<float>{0.5f, 0, 0.5f, 0}
        << true << 0.0 << 0.5;
}

void TestGridMapping::locationsBetweenNodesFollowTheSphere()
{
    QFETCH(QVector<float>, longitudes);
    QFETCH(QVector<float>, latitudes);
    QFETCH(QVector<float>, weights);
    QFETCH(bool, located);
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    const NodeLocations locations(std::vector<float>(longitudes.begin(), longitudes.end()),
                                  std::vector<float>(latitudes.begin(), latitudes.end()));
    const int corners[4] = {0, 1, 2, 3};
    // No row expects -1, so an output that was never written can't pass for a right answer.
    double lon = -1.0;
    double lat = -1.0;
    QCOMPARE(locations.at(corners, weights.constData(), lon, lat), located);
    if (!located)
        return;
    QVERIFY2(std::fabs(lat - latitude) < 1e-3, qPrintable(QString::number(lat)));
    // Near a pole the longitude is arbitrary, so the row around the pole is judged by its latitude
    // alone.
    if (std::fabs(latitude) < 89.999)
        QVERIFY2(longitudeDifference(lon, longitude) < 1e-3, qPrintable(QString::number(lon)));
}

// The class with Q_OBJECT is defined in this source file, not in a header, so its moc file has to
// be included after it, at the end.
int runGridMappingTests(int argc, char **argv)
{
    TestGridMapping test;
    return execSelectedTests(&test, argc, argv);
}

#include "GridMappingTest.moc"
