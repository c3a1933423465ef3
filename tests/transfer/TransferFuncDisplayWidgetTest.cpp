#include "SelectedTests.h"
#include "TransferTestSupport.h"

#include "transfer/HoverPoints.h"
#include "transfer/TransferFuncDisplayWidget.h"
#include "transfer/TransferFuncWidget.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

const QColor frameColor(146, 146, 146);
const QColor lightSquare(Qt::lightGray);
const QColor darkSquare(Qt::darkGray);

// Checkerboard square under pixel (x, y): tiles of 20 x 20, light where the
// 10 x 10 square's column and row have the same parity.
QColor checkerAt(int x, int y)
{
    return ((x / 10) % 2 == (y / 10) % 2) ? lightSquare : darkSquare;
}

} // namespace

class TransferFuncDisplayWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void showsCheckerboardBeforeFirstNotification();
    void showsEditorRampAfterReset();
    void colourAlphaDoesNotReachThePreview();
    void fewerPointsThanColoursDrawsKnownStops();
};

void TransferFuncDisplayWidgetTest::showsCheckerboardBeforeFirstNotification()
{
    TransferFuncDisplayWidget preview(100);
    QCOMPARE(preview.size(), QSize(512, 20));
    QCOMPARE(preview.sizeHint(), QSize(512, 20));

    const QImage picture = preview.grab().toImage();

    QCOMPARE(picture.pixelColor(0, 0), frameColor);
    QCOMPARE(picture.pixelColor(511, 19), frameColor);
    for (int x : {5, 15, 25, 256, 505})
        for (int y : {5, 15})
            QCOMPARE(picture.pixelColor(x, y), checkerAt(x, y));
}

void TransferFuncDisplayWidgetTest::showsEditorRampAfterReset()
{
    TransferFuncWidget editor;
    TransferFuncDisplayWidget preview(editor.height());
    connect(&editor, &TransferFuncWidget::colorsChanged, &preview, &TransferFuncDisplayWidget::displayTransferFunc);
    QSignalSpy changed(&editor, &TransferFuncWidget::colorsChanged);
    editor.show();
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 5000);

    const QImage picture = preview.grab().toImage();

    // Transparent black on the left shows the checkerboard, opaque white on the right.
    QVERIFY(colorsClose(picture.pixelColor(3, 5), checkerAt(3, 5), 3));
    QVERIFY(colorsClose(picture.pixelColor(3, 15), checkerAt(3, 15), 3));
    QVERIFY(colorsClose(picture.pixelColor(508, 5), QColor(Qt::white), 3));
    QVERIFY(colorsClose(picture.pixelColor(508, 15), QColor(Qt::white), 3));
    // Halfway, about half opaque over the light square (192). The gradient
    // mixes premultiplied colours, so the transparent black end adds no black:
    // 0.51 * 255 + 0.49 * 192 = 224.
    QVERIFY2(colorsClose(picture.pixelColor(265, 5), QColor(224, 224, 224), 6),
             qPrintable(picture.pixelColor(265, 5).name()));
    QCOMPARE(picture.pixelColor(0, 10), frameColor);

    // The preview reads the live colours at every paint.
    (*editor.pointEditor()->colorList())[1] = QColor(Qt::red);
    QVERIFY(colorsClose(grabbedPixel(&preview, 508, 5), QColor(Qt::red), 3));
}

void TransferFuncDisplayWidgetTest::colourAlphaDoesNotReachThePreview()
{
    TransferFuncDisplayWidget preview(100);
    const QPolygonF points = pointsOf({{0, 100}, {256, 30}, {512, 0}});
    QVector<QColor> colors{Qt::black, Qt::red, Qt::white};
    preview.displayTransferFunc(points, &colors);
    const QImage opaque = preview.grab().toImage();

    colors = {QColor(0, 0, 0, 10), QColor(255, 0, 0, 100), QColor(255, 255, 255, 0)};
    preview.displayTransferFunc(points, &colors);

    QCOMPARE(preview.grab().toImage(), opaque);
}

void TransferFuncDisplayWidgetTest::fewerPointsThanColoursDrawsKnownStops()
{
    TransferFuncDisplayWidget preview(100);
    QVector<QColor> colors{Qt::red, Qt::blue, Qt::green};
    preview.displayTransferFunc(pointsOf({{0, 0}}), &colors);

    // A single opaque red stop pads over the whole strip.
    const QImage picture = preview.grab().toImage();
    QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(505, 15), QColor(Qt::red));
}

int runTransferFuncDisplayWidgetTests(int argc, char **argv)
{
    TransferFuncDisplayWidgetTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "TransferFuncDisplayWidgetTest.moc"
