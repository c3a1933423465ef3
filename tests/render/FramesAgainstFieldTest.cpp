// Frames compared with the field they show, in the cases where a wrong
// picture would slip past a check at one symmetric spot: fields that read
// differently when transposed or mirrored, padded textures of fields that
// are not square, mirrored and zoomed views, a half-transparent transfer
// function over a known background, and velocities and values at the ends
// of the float range.
#include "SelectedTests.h"
#include "RenderFixtures.h"

#include <QTest>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "dataset/DataChannel.h"
#include "dataset/GridGeometry.h"
#include "view/FieldTexels.h"
#include "dataset/SampleCell.h"
#include "view/TextureCapabilities.h"

namespace {

const int glyphSize = 48;   // pixels
const double latticeCoarse[3] = {0.175, 0.525, 0.875};

// Glyphs only: spacing 0.35 (nine glyphs), no colour-coded channel.
void showCoarseGlyphsOnly(FlowWidget &view)
{
    view.setDataChannelActive(0);
    view.setGlyphActive(2);
    view.setGlyphSpacing(350);
    view.setGlyphSize(glyphSize);
}

void showChannelOnly(FlowWidget &view, int entry)
{
    view.setGlyphActive(0);
    view.setDataChannelActive(2);
    view.setCurrentChannelTexture(entry);
}

// The value data texture entry holds at texel (c, r), clamped as the lookup clamps it.
float texelValue(const FlowWidget &view, int entry, int c, int r)
{
    const float value = view.getDataTexels()[entry][r * view.getFieldWidth() + c];
    return std::min(std::max(value, 0.0f), 1.0f);
}

QString describeTexel(int c, int r, const QColor &shown, const QColor &expected)
{
    return QString("texel %1,%2 shown as %3, expected %4").arg(c).arg(r).arg(shown.name(), expected.name());
}

// Compares the colour-coded field at every texel centre that the frame shows
// (two pixels inside the window) with the ramp colour of the texel's value.
// Returns the first mismatch, or an empty text; counts the texels compared.
QString compareFieldWithTexels(const Frame &frame, const FlowWidget &view, int entry, int &compared)
{
    const int width = view.getFieldWidth();
    const int height = view.getFieldHeight();
    compared = 0;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Texel c is drawn at view x = c / (width - 1).
            const double x = double(c) / (width - 1);
            const double y = double(r) / (height - 1);
            // Edge texels lie on the field's edges (the border tests read those).
            if (c == 0 || r == 0 || c == width - 1 || r == height - 1 || !frame.showsInside(x, y, 2.0))
                continue;
            const QColor expected = rampColour(texelValue(view, entry, c, r));
            const QColor shown = frame.shownAt(x, y);
            if (!coloursClose(shown, expected, 4))
                return describeTexel(c, r, shown, expected);
            ++compared;
        }
    }
    return QString();
}

// Applies wheel steps ('+' away from the user, '-' towards) and mirror keys ('x', 'y').
void applyInput(FlowWidget &view, const QString &input)
{
    for (const QChar step : input) {
        if (step == '+' || step == '-') {
            const int delta = step == '+' ? 120 : -120;
            const QPointF centre(view.width() / 2.0, view.height() / 2.0);
            QWheelEvent event(centre, view.mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &event);
        } else {
            QTest::keyClick(&view, step == 'x' ? Qt::Key_X : Qt::Key_Y);
        }
    }
}

// The direction an arrow shows for velocity (vx, vy) in view orientation:
// view y runs opposite to grid y.
QPointF viewDirection(double vx, double vy)
{
    const QPointF direction(vx, -vy);
    return direction / std::hypot(direction.x(), direction.y());
}

} // namespace

class FramesAgainstFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void fieldAndGlyphColoursFollowTheField_data();
    void fieldAndGlyphColoursFollowTheField();
    void mirroredAndZoomedFrames_data();
    void mirroredAndZoomedFrames();
    void halfTransparentTransferFunction();
    void arrowDirectionsSurviveAnyFiniteSpeed_data();
    void arrowDirectionsSurviveAnyFiniteSpeed();
    void finiteValuesBesideInfinityShowTheBottom();
    void leftBorderShowsItsValuesAsTheRightBorderDoes_data();
    void leftBorderShowsItsValuesAsTheRightBorderDoes();
};

void FramesAgainstFieldTest::cleanup()
{
    TextureCapabilities::setNonPowerOfTwoDisabled(false);
}

void FramesAgainstFieldTest::fieldAndGlyphColoursFollowTheField_data()
{
    QTest::addColumn<int>("dimX");
    QTest::addColumn<int>("dimY");
    QTest::addColumn<bool>("nonPowerOfTwo");

    QTest::newRow("square") << 21 << 21 << true;
    QTest::newRow("taller than wide") << 12 << 20 << true;
    // 21 x 21 texels in a 32 x 32 texture, 12 x 20 in 16 x 32, 20 x 12 in 32 x 16.
    QTest::newRow("square, padded") << 21 << 21 << false;
    QTest::newRow("taller than wide, padded") << 12 << 20 << false;
    QTest::newRow("wider than tall, padded") << 20 << 12 << false;
}

// The channel 1 + i + 2 j reads differently when transposed or mirrored in
// either axis, so every texel and every glyph off the diagonal tells a right
// lookup from a wrong one.
void FramesAgainstFieldTest::fieldAndGlyphColoursFollowTheField()
{
    QFETCH(int, dimX);
    QFETCH(int, dimY);
    QFETCH(bool, nonPowerOfTwo);
    TextureCapabilities::setNonPowerOfTwoDisabled(!nonPowerOfTwo);
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(dimX, dimY, 1.0f, 0.0f, 1)));
    shown.uploadRampTable();

    showChannelOnly(view, 1);
    int compared = 0;
    const QString mismatch = compareFieldWithTexels(shown.render(), view, 1, compared);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // A field wider than tall reaches past the window's sides.
    QVERIFY2(compared >= dimX * dimY / 2, qPrintable(QString::number(compared)));

    // Colour-coded glyphs take the colour of the data under their lattice point.
    showCoarseGlyphsOnly(view);
    view.setGlyphColorCoding(2);
    const Frame glyphs = shown.render();
    int glyphsCompared = 0;
    for (double x : latticeCoarse) {
        for (double y : latticeCoarse) {
            if (!glyphs.showsInside(x, y, glyphSize / 2.0))
                continue;
            const float value = filteredDataTexel(view, 1, x, y);
            const QColor shownColour = glyphs.shownAt(x, y);
            QVERIFY2(coloursClose(shownColour, rampColour(value), 8),
                     qPrintable(QString("glyph at %1,%2: value %3 shown as %4")
                                    .arg(x).arg(y).arg(value).arg(shownColour.name())));
            ++glyphsCompared;
        }
    }
    QVERIFY(glyphsCompared >= 3);
}

void FramesAgainstFieldTest::mirroredAndZoomedFrames_data()
{
    QTest::addColumn<QString>("input");   // + wheel away, - wheel towards, x and y keys

    QTest::newRow("mirror x") << "x";
    QTest::newRow("mirror y") << "y";
    QTest::newRow("both mirrors") << "xy";
    QTest::newRow("zoomed out") << "++";
    QTest::newRow("zoomed in") << "---";
    QTest::newRow("mirror x, zoomed in") << "x---";
    QTest::newRow("mirror y, zoomed out") << "y+";
    // Zoom 0.43: both extents negative, the field shown mirrored and magnified.
    QTest::newRow("zoomed in past the turn") << "--------";
}

void FramesAgainstFieldTest::mirroredAndZoomedFrames()
{
    QFETCH(QString, input);
    ShownView shown;
    FlowWidget &view = shown.view();
    // Diagonal: a mirror in either axis turns the arrows by a right angle.
    QVERIFY(shown.load(uniformFlowFiles(21, 21, 1.0f, 1.0f, 1)));
    shown.uploadRampTable();
    applyInput(view, input);

    showChannelOnly(view, 1);
    int compared = 0;
    const QString mismatch = compareFieldWithTexels(shown.render(), view, 1, compared);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY2(compared >= 4, qPrintable(QString::number(compared)));

    // Arrows turn with the picture: the flow's direction goes through the projection.
    showCoarseGlyphsOnly(view);
    const Frame glyphs = shown.render();
    const QPointF direction = glyphs.onScreen(viewDirection(1.0, 1.0));
    int arrows = 0;
    for (double x : latticeCoarse) {
        for (double y : latticeCoarse) {
            if (!glyphs.showsInside(x, y, glyphSize / 2.0 + 2.0))
                continue;
            QVERIFY2(arrowPointsAlong(glyphs, glyphs.toWindow(x, y), direction, glyphSize),
                     qPrintable(QString("glyph at %1,%2").arg(x).arg(y)));
            ++arrows;
        }
    }
    QVERIFY(arrows >= 1);
}

// The transfer function's opacity reaches the picture: the field is blended
// over what lies beneath it, here a clear colour that is not black.
void FramesAgainstFieldTest::halfTransparentTransferFunction()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(21, 21, 1.0f, 0.0f, 1)));
    // Entry k: the ramp colour at opacity 0.2 ... 0.8.
    std::vector<float> table = rampTransferTable();
    for (int k = 0; k < 512; ++k)
        table[size_t(4 * k + 3)] = 0.2f + 0.6f * float(k) / 511.0f;
    view.makeCurrent();
    view.loadTransferTexture(table.data());
    const QColor background = QColor::fromRgbF(0.2, 0.6, 0.4);
    glClearColor(0.2f, 0.6f, 0.4f, 1.0f);
    showChannelOnly(view, 1);
    const Frame frame = shown.render();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

    int compared = 0;
    for (int r = 0; r < 21; r += 2) {
        for (int c = 0; c < 21; c += 2) {
            const float value = texelValue(view, 1, c, r);
            const QColor colour = rampColour(value);
            const double opacity = 0.2 + 0.6 * value;
            const QColor expected = QColor::fromRgbF(colour.redF() * opacity + background.redF() * (1 - opacity),
                                                     colour.greenF() * opacity + background.greenF() * (1 - opacity),
                                                     colour.blueF() * opacity + background.blueF() * (1 - opacity));
            const QColor shownColour = frame.shownAt(std::min(c / 20.0, 0.999), std::min(r / 20.0, 0.999));
            QVERIFY2(coloursClose(shownColour, expected, 4), qPrintable(describeTexel(c, r, shownColour, expected)));
            ++compared;
        }
    }
    QCOMPARE(compared, 121);
}

void FramesAgainstFieldTest::arrowDirectionsSurviveAnyFiniteSpeed_data()
{
    QTest::addColumn<float>("velocityX");
    QTest::addColumn<float>("velocityY");

    const float largest = std::numeric_limits<float>::max();
    QTest::newRow("half the largest float") << largest / 2.0f << -largest / 6.0f;
    // Four corners of the largest float weigh to a sum that rounds past it.
    QTest::newRow("the largest float") << largest << -largest / 3.0f;
    QTest::newRow("enormous") << -3e37f << 4e37f;
    QTest::newRow("subnormal") << 3e-39f << 2e-39f;
    QTest::newRow("tiny") << -1e-30f << -2e-30f;
    QTest::newRow("enormous across, tiny along") << 1e-30f << 2e30f;
}

// Direction is what survives: a swapped or negated component must show, so
// no component is zero and no two have the same size.
void FramesAgainstFieldTest::arrowDirectionsSurviveAnyFiniteSpeed()
{
    QFETCH(float, velocityX);
    QFETCH(float, velocityY);
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(21, 21, velocityX, velocityY)));
    const QPointF expected = viewDirection(double(velocityX), double(velocityY));

    const int width = view.getFieldWidth();
    for (int r = 0; r < view.getFieldHeight(); ++r) {
        for (int c = 0; c < width; ++c) {
            const float *texel = view.getVectorTexels() + (size_t(r) * size_t(width) + size_t(c)) * 3;
            const QPointF stored(1.0 - 2.0 * texel[1], 2.0 * texel[0] - 1.0);
            QVERIFY2(std::fabs(stored.x() - expected.x()) < 1e-3 && std::fabs(stored.y() - expected.y()) < 1e-3,
                     qPrintable(QString("texel %1,%2 holds (%3, %4), expected (%5, %6)")
                                    .arg(c).arg(r).arg(stored.x()).arg(stored.y()).arg(expected.x()).arg(expected.y())));
        }
    }

    showCoarseGlyphsOnly(view);
    const Frame frame = shown.render();
    for (double x : latticeCoarse) {
        for (double y : latticeCoarse) {
            QVERIFY2(arrowPointsAlong(frame, frame.toWindow(x, y), frame.onScreen(expected), glyphSize),
                     qPrintable(QString("glyph at %1,%2").arg(x).arg(y)));
        }
    }
}

// +infinity widens the channel's range to infinity: every finite value then
// normalises to 0 and shows the transfer function's first entry.
void FramesAgainstFieldTest::finiteValuesBesideInfinityShowTheBottom()
{
    DatasetFiles files = uniformFlowFiles(21, 21, 1.0f, 0.0f, 1);
    files.record = [](int i, int j) {
        const float value = i == 20 && j == 20 ? std::numeric_limits<float>::infinity() : float(1 + i + 2 * j);
        return std::vector<float>{1.0f, 0.0f, 0.0f, value};
    };
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(files));
    shown.uploadRampTable();
    showChannelOnly(view, 1);
    const Frame frame = shown.render();

    // The infinite node is the grid's top right corner: texels of the last
    // column and the first two rows sample next to it, and GL's filtering
    // reaches one texel further.
    const QColor bottom = rampColour(0.0f);
    int compared = 0;
    for (int r = 0; r < 21; ++r) {
        for (int c = 0; c < 21; ++c) {
            if (c >= 19 && r <= 2)
                continue;
            QCOMPARE(view.getDataTexels()[1][r * 21 + c], 0.0f);
            const QColor shownColour = frame.shownAt(std::min(c / 20.0, 0.999), std::min(r / 20.0, 0.999));
            QVERIFY2(coloursClose(shownColour, bottom, 4), qPrintable(describeTexel(c, r, shownColour, bottom)));
            ++compared;
        }
    }
    QCOMPARE(compared, 21 * 21 - 6);
}

void FramesAgainstFieldTest::leftBorderShowsItsValuesAsTheRightBorderDoes_data()
{
    QTest::addColumn<bool>("yFastest");
    QTest::newRow("x fastest") << false;
    QTest::newRow("y fastest") << true;
}

// A field symmetric about the grid's middle column: the texels on the left
// border (x = min.x) hold what the same rule gives on the right border
// (x = max.x), and the frame shows them in their colours.
void FramesAgainstFieldTest::leftBorderShowsItsValuesAsTheRightBorderDoes()
{
    QFETCH(bool, yFastest);
    DatasetFiles files = DatasetFiles::rectilinear({0.0f, 0.5f, 2.0f, 3.5f, 4.0f},
                                                   {0.0f, 1.0f, 1.5f, 2.5f, 4.0f, 4.5f});
    files.yFastest = yFastest;
    files.scalarChannels = 1;
    files.record = [](int i, int j) {
        const float fromMiddle = float(std::abs(i - 2));
        return std::vector<float>{1.0f + fromMiddle + float(j), -2.0f - float(j * j), 0.0f,
                                  3.0f * fromMiddle + float(j * j)};
    };
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(files));
    shown.uploadRampTable();
    showChannelOnly(view, 1);
    const Frame frame = shown.render();

    const Dataset &dataset = *shown.lastDataset();
    const GridGeometry &grid = *dataset.getGrid();
    const DataChannel &data = *dataset.getChannel(3);
    const int width = view.getFieldWidth();
    const int height = view.getFieldHeight();
    QCOMPARE(width, 5);
    for (int r = 0; r < height; ++r) {
        // The right border at the texel row's height, sampled as the view
        // samples any position.
        const float y = grid.denormalisePosition(Vector3(0.0f, 1.0f - float(r) / float(height - 1), 0.0f)).y;
        const Vector3 rightBorder(grid.getMax().x, y, 0.0f);
        int corners[4];
        float weights[4];
        SampleCell::weighBilinear(grid, rightBorder, corners, weights);
        const float value = data.normalise(SampleCell::sample(data, corners, weights));
        const float texel = view.getDataTexels()[1][r * width];
        QVERIFY2(std::fabs(texel - value) < 1e-6f,
                 qPrintable(QString("row %1: left border %2, right border %3").arg(r).arg(texel).arg(value)));
        float rgb[3];
        FieldTexels::encodeVector(SampleCell::sample(*dataset.getChannel(0), corners, weights),
                                  SampleCell::sample(*dataset.getChannel(1), corners, weights), rgb);
        const float *vectorTexel = view.getVectorTexels() + size_t(r) * size_t(width) * 3;
        for (int k = 0; k < 3; ++k)
            QVERIFY2(std::fabs(vectorTexel[k] - rgb[k]) < 1e-6f * std::max(1.0f, rgb[k]),
                     qPrintable(QString("row %1, component %2: %3, right border %4").arg(r).arg(k).arg(vectorTexel[k]).arg(rgb[k])));

        const QColor expected = rampColour(value);
        // The field shows whole; the left column lies on its left edge, read
        // a pixel and a half inside.
        const double pixelX = 1.5 / std::fabs(frame.toWindow(1.0, 0.0).x() - frame.toWindow(0.0, 0.0).x());
        const double pixelY = 1.5 / std::fabs(frame.toWindow(0.0, 1.0).y() - frame.toWindow(0.0, 0.0).y());
        const double rowY = std::max(pixelY, std::min(1.0 - pixelY, double(r) / (height - 1)));
        QVERIFY(frame.showsInside(pixelX, rowY, 1.0));
        const QColor shownColour = frame.shownAt(pixelX, rowY);
        QVERIFY2(coloursClose(shownColour, expected, 4), qPrintable(describeTexel(0, r, shownColour, expected)));
    }
}

int runFramesAgainstFieldTests(int argc, char **argv)
{
    FramesAgainstFieldTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "FramesAgainstFieldTest.moc"
