#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "SelectedTests.h"
#include "NetcdfFixture.h"
#include "formats/netcdf/GridMapping.h"

namespace {

// The Lambert conformal grid of a regional weather model, 7 x 5 nodes 250 km
// apart; t rises to the north (10 a row) and u to the east (1 a column).
const char *const lambertCdl = R"(dimensions: y = 5 ; x = 7 ;
variables:
  double x(x) ; x:standard_name = "projection_x_coordinate" ; x:units = "km" ;
  double y(y) ; y:standard_name = "projection_y_coordinate" ; y:units = "km" ;
  int Lambert_Conformal ; Lambert_Conformal:grid_mapping_name = "lambert_conformal_conic" ;
    Lambert_Conformal:standard_parallel = 25. ; Lambert_Conformal:longitude_of_central_meridian = 265. ;
    Lambert_Conformal:latitude_of_projection_origin = 25. ; Lambert_Conformal:earth_radius = 6371229. ;
  float u(y, x) ; u:grid_mapping = "Lambert_Conformal" ;
  float v(y, x) ; v:grid_mapping = "Lambert_Conformal" ;
  float t(y, x) ; t:grid_mapping = "Lambert_Conformal" ;
data:
  x = -750, -500, -250, 0, 250, 500, 750 ;
  y = -500, -250, 0, 250, 500 ;
  u = 0, 1, 2, 3, 4, 5, 6,  0, 1, 2, 3, 4, 5, 6,  0, 1, 2, 3, 4, 5, 6,  0, 1, 2, 3, 4, 5, 6,  0, 1, 2, 3, 4, 5, 6 ;
  v = 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0 ;
  t = 0, 0, 0, 0, 0, 0, 0,  10, 10, 10, 10, 10, 10, 10,  20, 20, 20, 20, 20, 20, 20,
      30, 30, 30, 30, 30, 30, 30,  40, 40, 40, 40, 40, 40, 40 ;)";

// PROJ's own definition of the same system, x and y in km.
GridMapping lambertAsProjKnowsIt()
{
    return GridMapping::fromDefinition("+proj=lcc +lat_1=25 +lat_0=25 +lon_0=-95 +R=6371229 +units=m +type=crs", 1000.0,
                                       1000.0);
}

// Low values red, high values blue.
const char *const redToBlue = "<?xml version=\"1.0\" ?>\n<TransferFunction>\n"
                              "  <ColorPoint><Position x=\"0\" y=\"0\" /><Color red=\"255\" green=\"0\" blue=\"0\" alpha=\"255\" /></ColorPoint>\n"
                              "  <ColorPoint><Position x=\"512\" y=\"0\" /><Color red=\"0\" green=\"0\" blue=\"255\" alpha=\"255\" /></ColorPoint>\n"
                              "</TransferFunction>\n";

} // namespace

// A grid in projection coordinates as a user sees it: drawn north up, the
// read-out telling each point's longitude and latitude.
class ProjectedGridTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void probeGivesLongitudeAndLatitude();
    void drawnNorthUp();   // and the window's read-out

private:
    // Runs the program; its standard output, or an empty string when it failed.
    QString run(const QStringList &arguments, bool display);

    QTemporaryDir folder;
    QString binDir;
    QString lambert;
};

void ProjectedGridTest::initTestCase()
{
    QVERIFY(folder.isValid());
    binDir = QString::fromLocal8Bit(qgetenv("ONDREVO_BIN_DIR"));
    QVERIFY2(QFile::exists(QDir(binDir).filePath("ondrevo")), qPrintable(binDir));
    lambert = writeNetcdf(folder.path(), "lambert", lambertCdl);
    QVERIFY(!lambert.isEmpty());
}

QString ProjectedGridTest::run(const QStringList &arguments, bool display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!display) {
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(binDir);
    process.start(QDir(binDir).filePath("ondrevo"), arguments);
    if (!process.waitForStarted() || !process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        qWarning("%s", process.readAllStandardError().constData());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

void ProjectedGridTest::probeGivesLongitudeAndLatitude()
{
    // Two nodes, then the middle of a cell and a point a quarter of the way into another.
    const QList<QPointF> points{{0, 0}, {-750, 500}, {125, 125}, {562.5, -437.5}, {800, 0}};
    QStringList arguments{lambert, "--channel", "t"};
    for (const QPointF &p : points)
        arguments << "--probe" << QString("%1,%2").arg(p.x()).arg(p.y());
    const QString out = run(arguments, false);
    QVERIFY(!out.isEmpty());
    QStringList lines;
    for (const QString &line : out.split('\n')) {
        if (line.startsWith("x = "))
            lines << line;
    }
    QCOMPARE(lines.size(), points.size());
    // On the nodes exactly what PROJ says, between them within a hundredth of a cell.
    QCOMPARE(lines[0], QString("x = 0  y = 0  lon = -95.0000  lat = 25.0000   velocity (3, 0)  |v| = 3   t = 20"));
    GridMapping proj = lambertAsProjKnowsIt();
    const QRegularExpression located("^x = \\S+  y = \\S+  lon = (\\S+)  lat = (\\S+)   velocity ");
    for (int k = 0; k < 4; ++k) {
        const QRegularExpressionMatch match = located.match(lines[k]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[k]));
        double longitude = 0.0;
        double latitude = 0.0;
        QVERIFY(proj.locate(points[k].x(), points[k].y(), longitude, latitude));
        const double tolerance = k < 2 ? 0.0001 : 0.02;
        QVERIFY2(std::fabs(match.captured(1).toDouble() - longitude) <= tolerance
                     && std::fabs(match.captured(2).toDouble() - latitude) <= tolerance,
                 qPrintable(lines[k] + QString(" for %1, %2").arg(longitude, 0, 'f', 4).arg(latitude, 0, 'f', 4)));
    }
    QCOMPARE(lines[4], QString("x = 800  y = 0   outside the data"));
}

void ProjectedGridTest::drawnNorthUp()
{
    const QString colours = folder.filePath("red_to_blue.xml");
    QFile file(colours);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(redToBlue);
    file.close();
    const QString picture = folder.filePath("lambert.png");
    const QString out = run({lambert, "--channel", "t", "--glyphs", "off", "--transfer-function", colours,
                             "--screenshot", picture, "--overwrite", "--probe", "0,0"},
                            true);
    QVERIFY(!out.isEmpty());
    // The window's read-out tells the place as the command line's does.
    QVERIFY2(out.contains("\nx = 0  y = 0  lon = -95.0000  lat = 25.0000   velocity (3, 0)  |v| = 3   t = 20\n"),
             qPrintable(out.right(2000)));
    const QImage image(picture);
    QVERIFY(!image.isNull());
    // The 7 x 5 grid (1500 x 1000 km) fills the width of the 640 x 640
    // picture, rows 107 to 533: the north (t high, blue) at the top.
    const QColor top = image.pixelColor(320, 140);
    const QColor bottom = image.pixelColor(320, 500);
    QVERIFY2(top.blue() > 150 && top.red() < 100, qPrintable(top.name()));
    QVERIFY2(bottom.red() > 150 && bottom.blue() < 100, qPrintable(bottom.name()));
}

int runProjectedGridTests(int argc, char **argv)
{
    ProjectedGridTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "ProjectedGridTest.moc"
