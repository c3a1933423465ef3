// Frames drawn by the view, read back pixel by pixel: the colour-coded
// channel, mirrored frames, the glyphs, the streamlines, the frame-rate line
// and the frame's behaviour without a dataset, without GL set-up and on
// shader failures.
#include "SelectedTests.h"
#include "RenderFixtures.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>

#include "ConsoleCapture.h"
#include "view/LineStrips.h"
#include "view/TextureCapabilities.h"

namespace {

const int glyphSize = 48;               // pixels, for the direction checks
const float latticeCoarse[3] = {0.175f, 0.525f, 0.875f};

// A view whose GL set-up never ran, as after a failed GLEW or DevIL start.
class UnpreparedView : public FlowWidget
{
protected:
    void initializeGL() override {}
};

QPointF window(const Frame &frame, double x, double y)
{
    return QPointF(x * frame.width, y * frame.height);
}

bool litNear(const Frame &frame, double x, double y)
{
    const int px = int(x * frame.width);
    const int py = int(y * frame.height);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (frame.lit(px + dx, py + dy))
                return true;
        }
    }
    return false;
}

int countPixels(const Frame &frame, const std::function<bool(const QColor &)> &matches)
{
    int count = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (matches(frame.pixel(x, y)))
                ++count;
        }
    }
    return count;
}

// Glyphs only: spacing 0.35 (nine glyphs), no colour-coded channel.
void showCoarseGlyphsOnly(FlowWidget &view)
{
    view.setDataChannelActive(0);
    view.setGlyphActive(2);
    view.setGlyphSpacing(350);
    view.setGlyphSize(glyphSize);
}

} // namespace

class FlowWidgetFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void colourCodingShowsChannelThroughTransferTable_data();
    void colourCodingShowsChannelThroughTransferTable();
    void mirroredFrameIsTheFrameFlipped_data();
    void mirroredFrameIsTheFrameFlipped();
    void glyphsPointDownstream_data();
    void glyphsPointDownstream();
    void glyphLattice_data();
    void glyphLattice();
    void glyphColourScalingAndAlpha();
    void lineStripsFollowLineStarts();
    void streamlinesAppearInFrame();
    void frameWithoutDatasetOrGLSetUp();
    void shaderFailureReportedOnceFrameCarriesOn();
};

void FlowWidgetFrameTest::cleanup()
{
    TextureCapabilities::setNonPowerOfTwoDisabled(false);
}

void FlowWidgetFrameTest::colourCodingShowsChannelThroughTransferTable_data()
{
    QTest::addColumn<bool>("nonPowerOfTwo");
    QTest::newRow("any texture size") << true;
    // 10 x 10 texels in a 16 x 16 texture: the content still fills the view.
    QTest::newRow("power-of-two textures") << false;
}

void FlowWidgetFrameTest::colourCodingShowsChannelThroughTransferTable()
{
    QFETCH(bool, nonPowerOfTwo);
    ShownView shown;
    FlowWidget &view = shown.view();
    TextureCapabilities::setNonPowerOfTwoDisabled(!nonPowerOfTwo);
    QVERIFY(shown.load(uniformFlowFiles(10, 10, 1.0f, 0.0f, 1)));
    shown.uploadRampTable();
    view.setGlyphActive(0);
    view.setCurrentChannelTexture(1);

    const Frame frame = shown.render();
    // Texel (c, r) is shown at view position (c / 9, r / 9), the last ones on
    // the far edges (read a hair inside).
    for (int r : {0, 3, 6, 9}) {
        for (int c : {0, 1, 4, 8, 9}) {
            const float value = view.getDataTexels()[1][r * 10 + c];
            const QColor shownColour = frame.atView(std::min(c / 9.0, 0.999), std::min(r / 9.0, 0.999));
            QVERIFY2(coloursClose(shownColour, rampColour(std::min(std::max(value, 0.0f), 1.0f)), 4),
                     qPrintable(QString("texel %1,%2 value %3 shown as %4").arg(c).arg(r).arg(value).arg(shownColour.name())));
        }
    }
}

void FlowWidgetFrameTest::mirroredFrameIsTheFrameFlipped_data()
{
    QTest::addColumn<int>("dimX");
    QTest::addColumn<int>("dimY");
    QTest::addColumn<int>("wheelSteps");    // positive: away from the user, the field shrinks

    QTest::newRow("tall 20 x 40") << 20 << 40 << 0;
    QTest::newRow("tall 20 x 40, zoomed out") << 20 << 40 << 2;
    QTest::newRow("wide 40 x 20") << 40 << 20 << 0;
    QTest::newRow("wide 40 x 20, zoomed in") << 40 << 20 << -2;
}

// A mirror key shows the picture it mirrors, at the same scale: every pixel
// of the mirrored frame is the pixel at the flipped place of the plain one.
void FlowWidgetFrameTest::mirroredFrameIsTheFrameFlipped()
{
    QFETCH(int, dimX);
    QFETCH(int, dimY);
    QFETCH(int, wheelSteps);

    ShownView shown;
    FlowWidget &view = shown.view();
    // Data 1 = 1 + i + 2 j: no axis of the picture is symmetric.
    QVERIFY(shown.load(uniformFlowFiles(dimX, dimY, 1.0f, 0.0f, 1)));
    shown.uploadRampTable();
    view.setGlyphActive(0);
    view.setCurrentChannelTexture(1);
    turnWheelSteps(view, wheelSteps);
    const Frame plain = shown.render();
    QTest::keyClick(&view, Qt::Key_X);
    const Frame mirroredX = shown.render();
    QTest::keyClick(&view, Qt::Key_Y);
    const Frame mirroredBoth = shown.render();
    QTest::keyClick(&view, Qt::Key_X);
    const Frame mirroredY = shown.render();

    const int w = plain.width;
    const int h = plain.height;
    const struct
    {
        const char *name;
        const Frame &frame;
        std::function<QColor(int, int)> expected;
    } cases[] = {
        {"x", mirroredX, [&](int x, int y) { return plain.pixel(w - 1 - x, y); }},
        {"y", mirroredY, [&](int x, int y) { return plain.pixel(x, h - 1 - y); }},
        {"x and y", mirroredBoth, [&](int x, int y) { return plain.pixel(w - 1 - x, h - 1 - y); }},
    };
    // The field fills a good part of the frame; the rest is black background.
    const int fieldPixels = countPixels(plain, [](const QColor &c) { return c.green() > 50; });
    QVERIFY2(fieldPixels > w * h / 5, qPrintable(QString::number(fieldPixels)));
    for (const auto &mirror : cases) {
        int differing = 0;
        QString first;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QColor shownColour = mirror.frame.pixel(x, y);
                const QColor expected = mirror.expected(x, y);
                if (!coloursClose(shownColour, expected, 2)) {
                    if (differing++ == 0)
                        first = QString("pixel %1,%2 is %3, flipped plain frame %4")
                                    .arg(x).arg(y).arg(shownColour.name(), expected.name());
                }
            }
        }
        qInfo("mirrored %s: %d of %d pixels differ from the flipped plain frame", mirror.name, differing, w * h);
        QVERIFY2(differing == 0, qPrintable(QString("mirrored %1: %2 pixels differ; %3")
                                                     .arg(mirror.name).arg(differing).arg(first)));
    }
}

void FlowWidgetFrameTest::glyphsPointDownstream_data()
{
    QTest::addColumn<float>("velocityX");   // uniform flow; both 0: the vortex
    QTest::addColumn<float>("velocityY");
    QTest::addColumn<bool>("yFastest");

    QTest::newRow("along x") << 1.0f << 0.0f << false;
    QTest::newRow("against x") << -1.0f << 0.0f << false;
    QTest::newRow("along y") << 0.0f << 1.0f << false;
    QTest::newRow("against y") << 0.0f << -1.0f << false;
    QTest::newRow("diagonal") << 1.0f << 1.0f << false;
    QTest::newRow("flipped grid, along x") << 1.0f << 0.0f << true;
    QTest::newRow("flipped grid, along y") << 0.0f << 1.0f << true;
    // Counter-clockwise about the grid's centre: v = (-(y - 0.5), x - 0.5).
    QTest::newRow("vortex, x fastest") << 0.0f << 0.0f << false;
    QTest::newRow("vortex, y fastest") << 0.0f << 0.0f << true;
}

void FlowWidgetFrameTest::glyphsPointDownstream()
{
    QFETCH(float, velocityX);
    QFETCH(float, velocityY);
    QFETCH(bool, yFastest);
    const bool vortex = velocityX == 0.0f && velocityY == 0.0f;
    // The velocity at grid point (x, y) of the unit square.
    const auto velocityAt = [=](double x, double y) {
        return vortex ? QPointF(-(y - 0.5), x - 0.5) : QPointF(velocityX, velocityY);
    };

    DatasetFiles files = uniformFlowFiles(21, 21, velocityX, velocityY, 0, yFastest);
    if (vortex) {
        files.record = [](int i, int j) {
            const float x = float(i) / 20.0f;
            const float y = float(j) / 20.0f;
            return std::vector<float>{-(y - 0.5f), x - 0.5f, 0.0f};
        };
    }
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(files));
    showCoarseGlyphsOnly(view);
    const Frame frame = shown.render();

    for (float x : latticeCoarse) {
        for (float y : latticeCoarse) {
            if (vortex && x == latticeCoarse[1] && y == latticeCoarse[1])
                continue;  // the centre glyph has hardly any velocity
            // The glyph points downstream: view (x, y) shows grid point
            // (x, 1 - y), and on screen the velocity's y component turns over.
            const QPointF velocity = velocityAt(x, 1.0 - y);
            QPointF direction(velocity.x(), -velocity.y());
            direction /= std::hypot(direction.x(), direction.y());
            if (!vortex) {
                // The vector texture stores that direction in either storage order.
                const QPointF stored = decodedDirection(view, x, y);
                QVERIFY(std::fabs(stored.x() - direction.x()) < 1e-3);
                QVERIFY(std::fabs(stored.y() - direction.y()) < 1e-3);
            }
            QVERIFY2(arrowPointsAlong(frame, window(frame, x, y), direction, glyphSize),
                     qPrintable(QString("glyph at %1,%2").arg(x).arg(y)));
        }
    }
}

void FlowWidgetFrameTest::glyphLattice_data()
{
    QTest::addColumn<int>("spacingSlider");
    QTest::addColumn<QVector<double>>("centres");

    QVector<double> fine;
    for (int k = 0; k < 10; ++k)
        fine.append(0.05 + 0.1 * k);
    QTest::newRow("spacing 0.1") << 100 << fine;
    QTest::newRow("spacing 0.35") << 350 << QVector<double>{0.175, 0.525, 0.875};
}

void FlowWidgetFrameTest::glyphLattice()
{
    QFETCH(int, spacingSlider);
    QFETCH(QVector<double>, centres);

    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(21, 21, 1.0f, 0.0f)));
    view.setDataChannelActive(0);
    view.setGlyphSpacing(spacingSlider);
    view.setGlyphSize(16);
    const Frame frame = shown.render();

    const double halfSpacing = spacingSlider / 2000.0;
    for (double x : centres) {
        for (double y : centres) {
            QVERIFY2(litNear(frame, x, y), qPrintable(QString("no glyph at %1,%2").arg(x).arg(y)));
            QVERIFY2(!litNear(frame, x + halfSpacing, y + halfSpacing),
                     qPrintable(QString("glyph between lattice points at %1,%2").arg(x + halfSpacing).arg(y + halfSpacing)));
        }
    }
    // Nothing before the first lattice point.
    QVERIFY(!litNear(frame, centres.first() - halfSpacing, centres.first()));
}

void FlowWidgetFrameTest::glyphColourScalingAndAlpha()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(21, 21, 0.3f, 0.0f, 1)));
    shown.uploadRampTable();
    showCoarseGlyphsOnly(view);
    view.setCurrentChannelTexture(1);
    const QPointF centre(0.525, 0.525);

    // Colour coding: the glyph takes the table colour of the data under its centre.
    view.setGlyphColorCoding(2);
    Frame frame = shown.render();
    const float value = filteredDataTexel(view, 1, centre.x(), centre.y());
    const QColor coded = frame.atView(centre.x(), centre.y());
    QVERIFY2(coloursClose(coded, rampColour(value), 8),
             qPrintable(QString("value %1 shown as %2").arg(value).arg(coded.name())));
    view.setGlyphColorCoding(0);

    // Alpha: a white glyph at half opacity over the black background.
    view.setGlyphAlpha(50);
    frame = shown.render();
    QVERIFY(coloursClose(frame.atView(centre.x(), centre.y()), QColor(128, 128, 128), 8));
    view.setGlyphAlpha(100);

    // Scaling: at magnitude 0.3 the arrow is about 0.3 of its full length.
    const QPointF centrePixel = window(frame, centre.x(), centre.y());
    frame = shown.render();
    const int fullLength = litAcross(frame, centrePixel, QPointF(0.0, 1.0), glyphSize / 2.0);
    view.setGlyphScaling(2);
    frame = shown.render();
    const int scaledLength = litAcross(frame, centrePixel, QPointF(0.0, 1.0), glyphSize / 2.0);
    QVERIFY2(fullLength > glyphSize * 3 / 4, qPrintable(QString::number(fullLength)));
    QVERIFY2(scaledLength > fullLength / 6 && scaledLength < fullLength / 2,
             qPrintable(QString("%1 of %2").arg(scaledLength).arg(fullLength)));
}

void FlowWidgetFrameTest::lineStripsFollowLineStarts()
{
    ShownView shown;
    shown.render();

    // Two lines stored back to back: y = 0.25 from x = 0.1 to 0.5, then
    // y = 0.75 from x = 0.5 to 0.8. One strip through all nine points would
    // also join (0.5, 0.25) to (0.5, 0.75).
    QVector<Vector3> points;
    for (int k = 0; k < 5; ++k)
        points.append(Vector3(0.1f + 0.1f * k, 0.2501f, 0.0f));
    for (int k = 0; k < 4; ++k)
        points.append(Vector3(0.5f + 0.1f * k, 0.7501f, 0.0f));

    LineStrips strips;
    strips.build(points, {0, 5, 9});
    glClear(GL_COLOR_BUFFER_BIT);
    strips.draw(1.0f, 1.0f, 1.0f);
    Frame frame = shown.readBack();
    QVERIFY(litNear(frame, 0.3, 0.2501));
    QVERIFY(litNear(frame, 0.7, 0.7501));
    QVERIFY(!litNear(frame, 0.5, 0.5));
    QVERIFY(!litNear(frame, 0.9, 0.7501));

    strips.build(points, {0});
    glClear(GL_COLOR_BUFFER_BIT);
    strips.draw(1.0f, 1.0f, 1.0f);
    frame = shown.readBack();
    QCOMPARE(countPixels(frame, [](const QColor &c) { return c.red() > 0 || c.green() > 0 || c.blue() > 0; }), 0);
}

void FlowWidgetFrameTest::streamlinesAppearInFrame()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(21, 21, 1.0f, 0.0f)));
    view.setDataChannelActive(0);
    view.setGlyphActive(0);
    auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    auto green = [](const QColor &c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; };
    auto white = [](const QColor &c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };

    // Seeded lines run with the uniform flow along view x through the seed.
    const SeededStreamlines &seeded = view.seededStreamlines();
    view.setRK2Rendering();
    view.seedStreamline(0.5f, 0.3f);
    view.setEulerRendering();
    view.seedStreamline(0.5f, 0.7f);
    QVERIFY(seeded.rk2LineStarts().size() >= 2);
    QVERIFY(seeded.eulerLineStarts().size() >= 2);
    Frame frame = shown.render();
    auto rowHas = [&frame](double x, double y, const std::function<bool(const QColor &)> &matches) {
        for (int dy = -2; dy <= 2; ++dy) {
            if (matches(frame.pixel(int(x * frame.width), int(y * frame.height) + dy)))
                return true;
        }
        return false;
    };
    QVERIFY(rowHas(0.3, 0.3, red) && rowHas(0.8, 0.3, red));
    QVERIFY(rowHas(0.3, 0.7, green) && rowHas(0.8, 0.7, green));
    QCOMPARE(countPixels(frame, white), 0);

    // Evenly spaced lines are white, placed in texel units.
    view.clearStreamlines();
    const EvenStreamlines &even = view.evenStreamlines();
    view.setRK2Rendering();
    QVERIFY(view.placeEvenStreamlines(QPointF(10.0, 10.0)) >= 0);   // texel row 10 is view row 0.5
    QVERIFY(!even.lines().isEmpty());
    frame = shown.render();
    QVERIFY(rowHas(0.3, 0.5, white));
    QCOMPARE(countPixels(frame, red) + countPixels(frame, green), 0);
}

void FlowWidgetFrameTest::frameWithoutDatasetOrGLSetUp()
{
    auto notBlack = [](const QColor &c) { return c.red() > 0 || c.green() > 0 || c.blue() > 0; };
    const QString rateLine = QStringLiteral("- \\d{3,}\\.\\d{2} frames/second \\r");
    {
        ShownView shown;
        shown.render();
        ConsoleCapture capture;
        shown.view().updateGL();
        shown.view().updateGL();
        capture.stop();
        QCOMPARE(countMatches(capture.out(), rateLine), 2);
        QCOMPARE(capture.err(), std::string());
        QCOMPARE(countPixels(shown.readBack(), notBlack), 0);
    }
    {
        ShownView shown(new UnpreparedView);
        ConsoleCapture capture;
        shown.view().updateGL();
        capture.stop();
        QCOMPARE(countMatches(capture.out(), rateLine), 1);
        QCOMPARE(capture.err(), std::string());
        QCOMPARE(countPixels(shown.readBack(), notBlack), 0);
    }
}

void FlowWidgetFrameTest::shaderFailureReportedOnceFrameCarriesOn()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(21, 21, 1.0f, 0.0f)));
    shown.uploadRampTable();
    view.setGlyphSpacing(350);
    view.setGlyphSize(glyphSize);
    // The velocity magnitude is uniform, so the whole field shows table entry 0.
    const QColor fieldColour = rampColour(0.0f);

    // A GL error left pending makes the colour-coding pass fail to bind its program.
    ConsoleCapture capture;
    for (int frame = 0; frame < 2; ++frame) {
        view.makeCurrent();
        glEnable(GLenum(0x7fff));
        view.updateGL();
    }
    capture.stop();
    QCOMPARE(capture.err(), std::string("+ Error while drawing: Error binding program (invalid enumerant)\n"));
    QCOMPARE(countMatches(capture.out(), QStringLiteral("frames/second")), 2);

    // The failed pass left the field out; the glyph pass still drew.
    const Frame failed = shown.readBack();
    QVERIFY(coloursClose(failed.atView(0.3, 0.3), QColor(0, 0, 0), 0));
    QVERIFY(arrowPointsAlong(failed, window(failed, 0.525, 0.525), QPointF(1.0, 0.0), glyphSize));

    // Without the pending error the next frame draws the field again.
    const Frame next = shown.render();
    QVERIFY(coloursClose(next.atView(0.3, 0.3), fieldColour, 4));
}

int runFlowWidgetFrameTests(int argc, char **argv)
{
    FlowWidgetFrameTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "FlowWidgetFrameTest.moc"
