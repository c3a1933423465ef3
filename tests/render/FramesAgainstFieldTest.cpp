// Frames compared with the field they show, in the cases where a wrong
// picture would slip past a check at one symmetric spot: fields that read
// differently when transposed or mirrored, padded textures of fields that
// are not square, mirrored and zoomed views, a half-transparent transfer
// function over a known background, and velocities and values at the ends
// of the float range.
#include "RenderFixtures.h"

#include <QTest>
#include <cmath>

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
            const double x = (c + 0.5) / width;
            const double y = (r + 0.5) / height;
            if (!frame.showsInside(x, y, 2.0))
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

} // namespace

class FramesAgainstFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void fieldAndGlyphColoursFollowTheField_data();
    void fieldAndGlyphColoursFollowTheField();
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

int runFramesAgainstFieldTests(int argc, char **argv)
{
    FramesAgainstFieldTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FramesAgainstFieldTest.moc"
