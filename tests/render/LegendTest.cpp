// The colour legend: its image on its own (labels, bar colours, panel), and
// in the view's frames and screenshots only while it is switched on, over
// dark and light fields.
#include "SelectedTests.h"
#include "RenderFixtures.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleCapture.h"
#include "view/ColourLegend.h"

namespace {

// A uniform transfer table of one colour.
std::vector<float> uniformTable(float red, float green, float blue)
{
    std::vector<float> table;
    for (int k = 0; k < 512; ++k)
        table.insert(table.end(), {red, green, blue, 1.0f});
    return table;
}

// Pixels in the view's top right corner (window pixels, y from the top)
// that the legend covers: the largest legend fits in 200 x 240.
const QRect cornerRegion(440, 0, 200, 240);

int pixelsDifferingFrom(const Frame &frame, const QRect &region, const QColor &colour)
{
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (!coloursClose(frame.pixel(x, frame.height - 1 - y), colour, 6))
                ++count;
    return count;
}

// Light pixels (text and frame) and pixels much darker than the field.
void countContrast(const Frame &frame, const QRect &region, int &white, int &dark)
{
    white = 0;
    dark = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = frame.pixel(x, frame.height - 1 - y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                ++white;
            if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
                ++dark;
        }
}

// A shown channel's scale.
ChannelScale shownScale(const QString &name, float minimum, float maximum)
{
    ChannelScale scale;
    scale.valid = true;
    scale.name = name;
    scale.minimum = minimum;
    scale.maximum = maximum;
    return scale;
}

} // namespace

class LegendTest : public QObject
{
    Q_OBJECT

private slots:
    void labelsSpanTheRange_data();
    void labelsSpanTheRange();
    void imageShowsTableColoursTopToBottom();
    void frameCarriesLegendOnlyWhenOn();
    void readableOnDarkAndLightFields_data();
    void readableOnDarkAndLightFields();
    void screenshotCarriesLegend();
    void failedTableUploadLeavesTheLegendAsTheField();
};

void LegendTest::labelsSpanTheRange_data()
{
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<QStringList>("labels");     // top to bottom
    QTest::newRow("plain") << 1.0f << 86.0f << QStringList{"86", "64.75", "43.5", "22.25", "1"};
    // A narrow range far from zero takes the digits that tell its labels apart.
    QTest::newRow("pressure") << 101100.0f << 101160.0f
        << QStringList{"101160", "101145", "101130", "101115", "101100"};
    QTest::newRow("tiny and narrow") << 1.0e-6f << 1.0004e-6f
        << QStringList{"1.0004e-06", "1.0003e-06", "1.0002e-06", "1.0001e-06", "1e-06"};
    QTest::newRow("across zero") << -2.0f << 2.0f << QStringList{"2", "1", "0", "-1", "-2"};
}

void LegendTest::labelsSpanTheRange()
{
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(QStringList, labels);
    const ChannelScale scale = shownScale("Data 1", minimum, maximum);
    QCOMPARE(ColourLegend::labels(scale), labels);
    QVERIFY(ColourLegend::render(ChannelScale(), rampTransferTable().data(), 512).isNull());
}

// The bar, read down its middle, runs from the table's last entry at the
// top to its first at the bottom; colours are as the field shows them over
// black (premultiplied by the entry's opacity).
void LegendTest::imageShowsTableColoursTopToBottom()
{
    const ChannelScale scale = shownScale("Velocity", 0.0f, 2.0f);
    std::vector<float> table = rampTransferTable();
    for (int k = 0; k < 512; ++k)
        table[size_t(4 * k + 3)] = 0.5f;
    const QImage legend = ColourLegend::render(scale, table.data(), 512);
    QVERIFY(!legend.isNull());
    // Find the bar: the column of the image with the most distinct colours.
    int barColumn = -1;
    int mostColours = 0;
    for (int x = 0; x < legend.width(); ++x) {
        QSet<QRgb> colours;
        for (int y = 0; y < legend.height(); ++y)
            colours.insert(legend.pixel(x, y));
        if (colours.size() > mostColours) {
            mostColours = colours.size();
            barColumn = x;
        }
    }
    QVERIFY(mostColours > 100);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < legend.height(); ++y) {
        const QColor c = legend.pixelColor(barColumn, y);
        if (c.alpha() == 255 && std::abs(c.green() - 32) <= 2) {   // 0.25 green at half opacity
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    QCOMPARE(bottom - top, ColourLegend::barHeight);
    QVERIFY(coloursClose(legend.pixelColor(barColumn, top), QColor::fromRgbF(0.5, 0.125, 0.0), 2));
    QVERIFY(coloursClose(legend.pixelColor(barColumn, bottom), QColor::fromRgbF(0.0, 0.125, 0.5), 2));
    QVERIFY(coloursClose(legend.pixelColor(barColumn, (top + bottom) / 2), QColor::fromRgbF(0.25, 0.125, 0.25), 2));
}

void LegendTest::frameCarriesLegendOnlyWhenOn()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(48, 24, 1.0f, 0.0f, 1)));
    const std::vector<float> grey = uniformTable(0.5f, 0.5f, 0.5f);
    view.loadTransferTexture(grey.data());
    view.setGlyphActive(0);
    const QColor field(128, 128, 128);

    QVERIFY(!view.getLegendVisible());
    const Frame off = shown.render();
    QCOMPARE(pixelsDifferingFrom(off, cornerRegion, field), 0);

    view.setLegendVisible(true);
    const Frame on = shown.render();
    QVERIFY(pixelsDifferingFrom(on, cornerRegion, field) > 5000);
    // Only the corner: the rest of the picture is the field as before.
    QCOMPARE(pixelsDifferingFrom(on, QRect(0, 240, 640, 400), field), 0);
    QCOMPARE(pixelsDifferingFrom(on, QRect(0, 0, 430, 240), field), 0);

    view.setLegendVisible(false);
    QCOMPARE(pixelsDifferingFrom(shown.render(), cornerRegion, field), 0);
}

void LegendTest::readableOnDarkAndLightFields_data()
{
    QTest::addColumn<float>("brightness");
    QTest::newRow("black field") << 0.0f;
    QTest::newRow("white field") << 1.0f;
}

// White text on a dark panel: both show on either field.
void LegendTest::readableOnDarkAndLightFields()
{
    QFETCH(float, brightness);
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(48, 24, 1.0f, 0.0f, 1)));
    const std::vector<float> table = uniformTable(brightness, brightness, brightness);
    view.loadTransferTexture(table.data());
    view.setGlyphActive(0);
    view.setLegendVisible(true);
    int white = 0;
    int dark = 0;
    countContrast(shown.render(), cornerRegion, white, dark);
    QVERIFY2(white > 300, qPrintable(QString::number(white)));    // text, ticks, the bar's frame
    QVERIFY2(dark > 3000, qPrintable(QString::number(dark)));     // the panel behind them
}

void LegendTest::screenshotCarriesLegend()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(48, 24, 1.0f, 0.0f, 1)));
    const std::vector<float> grey = uniformTable(0.5f, 0.5f, 0.5f);
    view.loadTransferTexture(grey.data());
    view.setGlyphActive(0);

    auto differingInCorner = [&](const QString &name) {
        ConsoleCapture quiet;
        if (!view.saveScreenshot(folder.filePath(name).toStdString(), false))
            return -1;
        const QImage image(folder.filePath(name));
        int count = 0;
        for (int y = cornerRegion.top(); y <= cornerRegion.bottom(); ++y)
            for (int x = cornerRegion.left(); x <= cornerRegion.right(); ++x)
                if (!coloursClose(image.pixelColor(x, y), QColor(128, 128, 128), 6))
                    ++count;
        return count;
    };
    QCOMPARE(differingInCorner("off.png"), 0);
    view.setLegendVisible(true);
    QVERIFY(differingInCorner("on.png") > 5000);
}

// When the new table cannot reach the transfer texture, the field keeps
// its colours and so does the legend.
void LegendTest::failedTableUploadLeavesTheLegendAsTheField()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(48, 24, 1.0f, 0.0f, 1)));
    view.setGlyphActive(0);
    view.setLegendVisible(true);
    const std::vector<float> red = uniformTable(1.0f, 0.0f, 0.0f);
    view.loadTransferTexture(red.data());
    auto countGreen = [](const Frame &frame) {
        return cornerRegion.width() * cornerRegion.height()
            - pixelsDifferingFrom(frame, cornerRegion, QColor(0, 255, 0));
    };
    QCOMPARE(countGreen(shown.render()), 0);

    // The texture's name now belongs to a 2D texture, so binding it as the
    // one-dimensional transfer texture fails.
    view.makeCurrent();
    GLuint name = view.getTransferTexture();
    glDeleteTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glBindTexture(GL_TEXTURE_2D, 0);
    const std::vector<float> green = uniformTable(0.0f, 1.0f, 0.0f);
    ConsoleCapture console;
    view.loadTransferTexture(green.data());
    console.stop();
    QVERIFY2(console.err().find("Could not bind texture") != std::string::npos, console.err().c_str());
    // Drawn anew, not restored: the picture changes for another reason.
    view.setGlyphSize(31);
    QCOMPARE(countGreen(shown.render()), 0);
}

int runLegendTests(int argc, char **argv)
{
    LegendTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "LegendTest.moc"
