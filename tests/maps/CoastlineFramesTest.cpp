// Coastlines as the view draws them: where the coasts are, only over maps,
// only within the field, and not at all when switched off or not installed.
#include "MapView.h"

#include <QtTest>

#include "ConsoleCapture.h"
#include "ScopedVariable.h"

class CoastlineFramesTest : public QObject
{
    Q_OBJECT

private slots:
    void drawnOnTheCoasts();
    void onlyWhereAsked();
    void clippedToTheField();
    void missingFilesSaidOnce();
};

// Cape Agulhas, the tip of Florida and Iceland's west cape carry the line; the
// open Pacific, the Sahara and the middle of Australia do not.
void CoastlineFramesTest::drawnOnTheCoasts()
{
    MapView map(720, 400);
    QVERIFY(map.load(0.0, 358.0, -90.0, 90.0, 180, 91));
    const QImage image = map.frame();
    MapView::keep(image, "coastlines-global.png");
    const struct { double lon, lat; bool coast; } places[] = {
        {20.0, -34.83, true}, {278.9, 25.1, true}, {335.5, 65.5, true},
        {200.0, -30.0, false}, {20.0, 23.0, false}, {134.0, -25.0, false},
    };
    for (const auto &place : places) {
        const int found = MapView::coastPixelsNear(image, map.pixelOf(place.lon, place.lat), 3);
        QVERIFY2(place.coast ? found > 0 : found == 0,
                 qPrintable(QString("%1, %2: %3 coast pixels").arg(place.lon).arg(place.lat).arg(found)));
    }
}

void CoastlineFramesTest::onlyWhereAsked()
{
    MapView map(400, 240);
    QVERIFY(map.load(0.0, 358.0, -90.0, 90.0, 180, 91));
    QVERIFY(MapView::coastPixels(map.frame(), QRect(0, 0, 400, 240)) > 100);
    map.view().setCoastlinesShown(false);
    QCOMPARE(MapView::coastPixels(map.frame(), QRect(0, 0, 400, 240)), 0);
    // A field whose x and y are no longitude and latitude is no map.
    map.view().setCoastlinesShown(true);
    QVERIFY(map.load(0.0, 358.0, -90.0, 90.0, 180, 91, false));
    QVERIFY(!map.view().showsMap());
    QCOMPARE(MapView::coastPixels(map.frame(), QRect(0, 0, 400, 240)), 0);
}

// Southern Africa on a small field, zoomed out: the coast shows inside the
// field's rectangle and nowhere around it, with or without the axes.
void CoastlineFramesTest::clippedToTheField()
{
    MapView map(400, 400);
    QVERIFY(map.load(10.0, 40.0, -40.0, -20.0, 31, 21));
    QWheelEvent out(QPointF(200, 200), QPointF(200, 200), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    for (bool axes : {false, true}) {
        map.view().setAxesVisible(axes);
        map.view().fitView();
        for (int step = 0; step < 8; ++step)
            QApplication::sendEvent(&map.view(), &out);
        const QImage image = map.frame();
        MapView::keep(image, axes ? "coastlines-clipped-axes.png" : "coastlines-clipped.png");
        const QRectF field = map.view().getFraming().fieldInWindow();
        QVERIFY(field.width() < 300);
        const QRect inside = field.toAlignedRect();
        QVERIFY(MapView::coastPixels(image, inside) > 20);
        QCOMPARE(MapView::coastPixels(image, QRect(0, 0, 400, 400)), MapView::coastPixels(image, inside.adjusted(-1, -1, 1, 1)));
    }
}

void CoastlineFramesTest::missingFilesSaidOnce()
{
    ScopedVariable nowhere("ONDREVO_GSHHG_DIR", "/nonexistent-gshhg");
    MapView map(300, 200);
    QVERIFY(map.load(0.0, 358.0, -90.0, 90.0, 180, 91));
    std::string out;
    QImage first = map.frame(&out);
    map.view().fitView();
    QImage second = map.frame(&out);
    QCOMPARE(MapView::coastPixels(first, first.rect()) + MapView::coastPixels(second, second.rect()), 0);
    const std::string line =
        "- No coastlines drawn: the GSHHG shorelines are not installed (Debian package gmt-gshhg-low).\n";
    QVERIFY2(out.find(line) != std::string::npos, out.c_str());
    QCOMPARE(out.find(line), out.rfind(line));
}

int runCoastlineFramesTests(int argc, char **argv)
{
    CoastlineFramesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CoastlineFramesTest.moc"
