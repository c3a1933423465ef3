// Colour-map presets as the view draws them: frame pixels of an opaque
// preset over a field of values k / 255 against the published tables, and a
// signed channel with the transfer function's axis centred on zero.
#include "SelectedTests.h"
#include "RenderFixtures.h"

#include <QTest>

#include "PublishedColourMaps.h"
#include "transfer/ColourMaps.h"
#include "transfer/TransferFuncWidget.h"
#include "view/ColourLegend.h"

namespace {

const int blockColumns = 3;   // nodes per value: the middle one's centre shows the value unfiltered

// A square field of one scalar channel whose value steps along x: block b
// of blockColumns columns holds values[b].
DatasetFiles steppedField(const std::vector<float> &values)
{
    const int columns = int(values.size()) * blockColumns;
    DatasetFiles files = DatasetFiles::uniform(columns, columns, 1.0f / float(columns - 1));
    files.scalarChannels = 1;
    files.record = [values](int i, int) {
        return std::vector<float>{0.0f, 0.0f, 0.0f, values[size_t(i / blockColumns)]};
    };
    return files;
}

// View x of block b's middle node: texel c sits at view c / (columns - 1).
double blockCentre(int block, int blocks)
{
    return (block * blockColumns + 1.0) / double(blocks * blockColumns - 1);
}

// The shown scalar channel ("Data 1"), without glyphs, coloured by the preset.
void showPreset(ShownView &shown, const QString &name, bool reversed)
{
    shown.view().setGlyphActive(0);
    shown.view().setCurrentChannelTexture(1);
    TransferFuncWidget editor;
    editor.setDefault();
    editor.applyColourMap(ColourMaps::stops(name, reversed), true);
    shown.view().loadTransferTexture(editor.sampleColorTable());
}

QString describe(const QColor &c)
{
    return QString("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

class ColourMapFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void framePixelsMatchPublishedTables_data();
    void framePixelsMatchPublishedTables();
    void signedChannelCentredOnZero();
};

void ColourMapFrameTest::framePixelsMatchPublishedTables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reversed");
    for (const QString &name : ColourMaps::names())
        QTest::newRow(qPrintable(name)) << name << false;
    QTest::newRow("viridis_r") << "viridis" << true;
    QTest::newRow("coolwarm_r") << "coolwarm" << true;
}

void ColourMapFrameTest::framePixelsMatchPublishedTables()
{
    QFETCH(QString, name);
    QFETCH(bool, reversed);
    const QVector<PublishedSample> samples = publishedSamples(name);
    std::vector<float> values;
    for (const PublishedSample &sample : samples)
        values.push_back(float(sample.entry) / 255.0f);
    ShownView shown;
    QVERIFY(shown.load(steppedField(values)));
    showPreset(shown, name, reversed);
    const Frame frame = shown.render();
    for (int b = 0; b < samples.size(); ++b) {
        const QColor expected = publishedColour(name, reversed, samples[b].entry);
        const QColor drawn = frame.shownAt(blockCentre(b, samples.size()), 0.5);
        QVERIFY2(coloursClose(drawn, expected, 3),
                 qPrintable(QString("value %1/255: drawn %2, published %3")
                                .arg(samples[b].entry).arg(describe(drawn), describe(expected))));
    }
}

// Values -1 to 3 centred on zero span -3 to 3: zero takes the diverging
// map's middle colour, 3 its warm end, and the legend's middle label is 0.
void ColourMapFrameTest::signedChannelCentredOnZero()
{
    const std::vector<float> values{-1.0f, 0.0f, 1.0f, 2.0f, 3.0f};
    ShownView shown;
    QVERIFY(shown.load(steppedField(values)));
    showPreset(shown, "coolwarm", false);
    const QColor middle(221, 221, 221);   // the published table halfway, between entries 127 and 128
    const QColor warmEnd = publishedColour("coolwarm", false, 255);
    const QColor coolEnd = publishedColour("coolwarm", false, 0);
    const int blocks = int(values.size());

    // The channel's own range first: zero lies a quarter of the way up.
    Frame frame = shown.render();
    QVERIFY(!coloursClose(frame.shownAt(blockCentre(1, blocks), 0.5), middle, 20));
    QVERIFY(coloursClose(frame.shownAt(blockCentre(0, blocks), 0.5), coolEnd, 3));

    shown.view().setCentredOnZero(true);
    const ChannelScale scale = shown.view().shownChannelScale();
    QCOMPARE(scale.minimum, -3.0f);
    QCOMPARE(scale.maximum, 3.0f);
    QCOMPARE(ColourLegend::labels(scale), QStringList({"3", "1.5", "0", "-1.5", "-3"}));
    frame = shown.render();
    const QColor zero = frame.shownAt(blockCentre(1, blocks), 0.5);
    QVERIFY2(coloursClose(zero, middle, 3), qPrintable(describe(zero)));
    QVERIFY(coloursClose(frame.shownAt(blockCentre(4, blocks), 0.5), warmEnd, 3));
    // -1 is a third of the way up from -3: published entry 85.
    const QColor third = frame.shownAt(blockCentre(0, blocks), 0.5);
    QVERIFY2(coloursClose(third, QColor(170, 199, 253), 3), qPrintable(describe(third)));

    shown.view().setCentredOnZero(false);
    QCOMPARE(shown.view().shownChannelScale().minimum, -1.0f);
    QVERIFY(coloursClose(shown.render().shownAt(blockCentre(0, blocks), 0.5), coolEnd, 3));
}

int runColourMapFrameTests(int argc, char **argv)
{
    ColourMapFrameTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "ColourMapFrameTest.moc"
