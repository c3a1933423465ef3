// A globe closes at its seam: the cell from the last longitude back to the
// first is read, drawn and crossed like any other; the centre longitude
// moves the picture, the read-out and the axes.
#include "view/FlowWidget.h"

#include "dataset/Dataset.h"
#include "dataset/LongitudeCircle.h"
#include "reader/DatasetLoader.h"
#include "view/AxesLayout.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

#include "ConsoleCapture.h"
#include "NetcdfFixture.h"

namespace {

// A wind of 10 m/s eastward (and 0.1 m/s more each column) on a 10 degree
// grid, 0 ... 350 E and 80 S ... 80 N; t is the column number (0 at 0 E, 35 at 350 E) and bump peaks at
// 200 E, 0 N.
QString writeGlobe(const QString &folder)
{
    QString cdl = "dimensions:\n lat = 17 ;\n lon = 36 ;\nvariables:\n"
                  " float lat(lat) ;\n  lat:units = \"degrees_north\" ;\n"
                  " float lon(lon) ;\n  lon:units = \"degrees_east\" ;\n"
                  " float u(lat, lon) ;\n  u:standard_name = \"eastward_wind\" ;\n"
                  " float v(lat, lon) ;\n  v:standard_name = \"northward_wind\" ;\n"
                  " float t(lat, lon) ;\n float bump(lat, lon) ;\ndata:\n lat = ";
    QStringList lats, lons, us, vs, ts, bumps;
    for (int j = 0; j < 17; ++j)
        lats << QString::number(-80 + 10 * j);
    for (int i = 0; i < 36; ++i)
        lons << QString::number(10 * i);
    for (int j = 0; j < 17; ++j) {
        for (int i = 0; i < 36; ++i) {
            us << QString::number(10.0 + 0.1 * i);
            vs << "0";
            ts << QString::number(i);
            const double d = std::hypot(10.0 * i - 200.0, 10.0 * j - 80.0);
            bumps << QString::number(std::max(0.0, 1.0 - d / 40.0));
        }
    }
    cdl += lats.join(", ") + " ;\n lon = " + lons.join(", ") + " ;\n u = " + us.join(", ") + " ;\n v = "
           + vs.join(", ") + " ;\n t = " + ts.join(", ") + " ;\n bump = " + bumps.join(", ") + " ;\n";
    return writeNetcdf(folder, "globe", cdl);
}

double valueAfter(const QString &text, const QString &name)
{
    const int at = text.indexOf(name + " = ");
    return at < 0 ? std::nan("") : text.mid(at + name.size() + 3).section(QLatin1Char(' '), 0, 0).toDouble();
}

} // namespace

class SeamTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void gridClosesTheCircle();
    void probesReadTheSeamCell_data();
    void probesReadTheSeamCell();
    void streamlineCrossesTheSeam();
    void evenLinesCrossTheSeam();
    void arrowColumnsGoOnAcrossTheSeam();
    void centreLongitudeMovesTheFeature();
    void labelsInDegrees_data();
    void labelsInDegrees();
    void degreeSteps();

private:
    QTemporaryDir folder;
    std::unique_ptr<Dataset> globe;
    FlowWidget *view = nullptr;
};

void SeamTest::initTestCase()
{
    const QString path = writeGlobe(folder.path());
    QVERIFY(!path.isEmpty());
    globe = std::make_unique<Dataset>();
    view = new FlowWidget;
    view->resize(720, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    ConsoleCapture quiet;
    QVERIFY(DatasetLoader::load(*globe, path.toStdString(), false));
    view->makeCurrent();
    QVERIFY(view->loadData(globe.get()));
}

void SeamTest::cleanupTestCase()
{
    delete view;
}

void SeamTest::gridClosesTheCircle()
{
    QVERIFY(globe->isPeriodic());
    QCOMPARE(globe->getGrid()->getDimX(), 37);
    QCOMPARE(globe->getGrid()->getMax().x, 360.0f);
    // The seam's column holds the first column's values.
    const DataChannel *u = globe->getChannel(0);
    QVERIFY(u);
    for (int j = 0; j < 17; ++j)
        QCOMPARE(u->getValue(globe->getGrid()->getIndex(36, j)), u->getValue(globe->getGrid()->getIndex(0, j)));
    QCOMPARE(u->getValue(globe->getGrid()->getIndex(35, 3)), 13.5f);
    QVERIFY(view->centresLongitude());
    // Columns every 10 degrees from 0 up to last: only 350 closes (within a
    // tenth of a step); one short of it does not, nor one holding 360 again.
    for (float last : {340.0f, 350.0f, 350.5f, 352.0f, 360.0f}) {
        std::vector<float> columns;
        for (float x = 0.0f; x < last - 5.0f; x += 10.0f)
            columns.push_back(x);
        columns.push_back(last);
        QCOMPARE(LongitudeCircle::closes(columns), last == 350.0f || last == 350.5f);
    }
}

void SeamTest::probesReadTheSeamCell_data()
{
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("t");
    // Half way from 350 E (t = 35) to 360 E (t = 0 again), in any turn.
    QTest::newRow("355 E") << 355.0 << 17.5;
    QTest::newRow("5 W") << -5.0 << 17.5;
    QTest::newRow("715 E") << 715.0 << 17.5;
    QTest::newRow("on the seam") << 360.0 << 0.0;
    QTest::newRow("5 E, a turn on") << 365.0 << 0.5;
}

void SeamTest::probesReadTheSeamCell()
{
    QFETCH(double, lon);
    QFETCH(double, t);
    // The channel list: Velocity first, then the file's channels.
    const int shown = view->channelNames().indexOf("t");
    QVERIFY(shown >= 0);
    view->setCurrentChannelTexture(shown);
    const QString text = view->probeWorldText(lon, 0.0);
    QVERIFY2(!text.contains("outside"), qPrintable(text));
    QVERIFY2(std::fabs(valueAfter(text, "t") - t) < 1e-4, qPrintable(text));
}

// A line seeded at 340 E on the equator runs east across the seam and on,
// its points going past the field's right side at the equator.
void SeamTest::streamlineCrossesTheSeam()
{
    view->clearStreamlines();
    view->setEulerRendering();
    view->setEulerStepSize(0.05);
    view->seedStreamline(float(340.0 / 360.0), 0.5f);
    const QVector<Vector3> &points = view->seededStreamlines().eulerPoints();
    QVERIFY(points.size() > 10);
    float east = -1.0f;
    for (const Vector3 &point : points) {
        east = std::max(east, point.x);
        QVERIFY(std::fabs(point.y - 0.5f) < 1e-3f);
    }
    // Beyond 360 E + 30 degrees: the line went on after the seam.
    QVERIFY2(east > float(390.0 / 360.0), qPrintable(QString::number(east)));
    view->clearStreamlines();
}

// Evenly spaced lines in the eastward wind run across the seam: each goes
// on well past the field's last texel column rather than ending there.
void SeamTest::evenLinesCrossTheSeam()
{
    QVERIFY(view->placeEvenStreamlines(QPointF(10.0, 8.0)) > 0);
    const double last = view->getFieldWidth() - 1;
    int crossing = 0;
    for (const QVector<QPointF> &line : view->evenStreamlines().lines()) {
        double east = -1e9;
        for (const QPointF &point : line)
            east = std::max(east, point.x());
        crossing += east > last + 6.0 ? 1 : 0;
    }
    QVERIFY2(crossing > 0, qPrintable(QString::number(view->evenStreamlines().lines().size())));
    view->clearStreamlines();
}

// With 0 E in the middle the seam runs down the picture's centre; the arrow
// columns keep one spacing across it.
void SeamTest::arrowColumnsGoOnAcrossTheSeam()
{
    view->setCentreLongitude(0.0);
    view->setDataChannelActive(0);
    view->setGlyphActive(2);
    view->setGlyphSpacing(70);     // 0.07 of the field: 14 columns, 1/14 each
    const QString name = folder.filePath("arrows.png");
    {
        ConsoleCapture quiet;
        QVERIFY(view->saveScreenshot(name.toStdString(), true));
    }
    const QImage image = QImage(name).convertToFormat(QImage::Format_RGB32);
    // Columns of lit pixels, where arrows are, along the equator's row.
    const int row = int(view->getFraming().viewToWindow(QPointF(0.5, 0.5)).y());
    QVector<int> columnsLit;
    for (int x = 0; x < image.width(); ++x) {
        bool lit = false;
        for (int y = row - 20; y <= row + 20; ++y)
            lit = lit || qGray(image.pixel(x, y)) > 128;
        columnsLit.append(lit ? 1 : 0);
    }
    QVector<double> centres;
    for (int x = 0; x < columnsLit.size();) {
        if (!columnsLit[x]) {
            ++x;
            continue;
        }
        int end = x;
        while (end < columnsLit.size() && columnsLit[end])
            ++end;
        centres.append(0.5 * (x + end - 1));
        x = end;
    }
    const double spacing = view->getFraming().fieldInWindow().width() / 14.0;
    QVERIFY2(centres.size() >= 13, qPrintable(QString::number(centres.size())));
    for (int k = 1; k < centres.size(); ++k)
        QVERIFY2(std::fabs(centres[k] - centres[k - 1] - spacing) < 2.0,
                 qPrintable(QString("gap %1 of %2").arg(centres[k] - centres[k - 1]).arg(spacing)));
    view->setDataChannelActive(2);
    view->setGlyphActive(0);
}

// The bump at 200 E comes to the middle of the view with the centre
// longitude there, and the read-out names the longitude shown.
void SeamTest::centreLongitudeMovesTheFeature()
{
    const int shown = view->channelNames().indexOf("bump");
    view->setCurrentChannelTexture(shown);
    for (double centre : {200.0, -160.0}) {
        view->setCentreLongitude(centre);
        QCOMPARE(LongitudeCircle::from(view->centreLongitude(), 0.0), 200.0);
        const QPoint middle = view->getFraming().viewToWindow(view->getFraming().centre()).toPoint();
        const QString text = view->probeText(middle);
        QVERIFY2(std::fabs(LongitudeCircle::from(valueAfter(text, "x"), 0.0) - 200.0) < 1.0, qPrintable(text));
        QVERIFY2(valueAfter(text, "bump") > 0.95, qPrintable(text));
    }
    view->setCentreLongitude(20.0);
    const QPoint middle = view->getFraming().viewToWindow(view->getFraming().centre()).toPoint();
    QVERIFY(valueAfter(view->probeText(middle), "bump") < 0.01);
}

void SeamTest::labelsInDegrees_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<QString>("label");
    const QString d = QStringLiteral("\u00b0");
    QTest::newRow("equator") << 0.0 << 30.0 << false << "0" + d;
    QTest::newRow("north") << 30.0 << 30.0 << false << "30" + d + "N";
    QTest::newRow("south, decimals") << -12.5 << 0.5 << false << "12.5" + d + "S";
    QTest::newRow("west") << -120.0 << 30.0 << true << "120" + d + "W";
    QTest::newRow("east of 180 reads west") << 200.0 << 20.0 << true << "160" + d + "W";
    QTest::newRow("a turn on") << 390.0 << 30.0 << true << "30" + d + "E";
    QTest::newRow("Greenwich a turn on") << 360.0 << 30.0 << true << "0" + d;
    QTest::newRow("antimeridian") << 180.0 << 30.0 << true << "180" + d;
    QTest::newRow("antimeridian from the west") << -180.0 << 30.0 << true << "180" + d;
}

void SeamTest::labelsInDegrees()
{
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(bool, longitude);
    QFETCH(QString, label);
    QCOMPARE(AxesLayout::degreeLabel(value, step, longitude), label);
}

void SeamTest::degreeSteps()
{
    QCOMPARE(AxesLayout::degreeValues(-180.0, 180.0, 7), (QVector<double>{-180, -120, -60, 0, 60, 120, 180}));
    QCOMPARE(AxesLayout::degreeValues(-90.0, 90.0, 7), (QVector<double>{-90, -60, -30, 0, 30, 60, 90}));
    // Below ten degrees a step the plain round values serve.
    QCOMPARE(AxesLayout::degreeValues(10.0, 20.0, 5), AxesLayout::roundValues(10.0, 20.0, 5));
}

int runSeamTests(int argc, char **argv)
{
    SeamTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SeamTest.moc"
