// The colour-map presets: the colour table an applied preset gives, read as
// the colour-coding shader reads it, against the published tables; names and
// reversal; the opacity profile kept or made opaque; the selector's
// announcements; a preset saved and loaded as an ordinary transfer function.
#include "SelectedTests.h"
#include "TransferTestSupport.h"

#include "transfer/ColourMapSelector.h"
#include "transfer/ColourMaps.h"
#include "transfer/HoverPoints.h"
#include "transfer/TransferFuncWidget.h"
#include "transfer/TransferFunctionFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "PublishedColourMaps.h"

namespace {

// Number of entries in a sampled table. Each entry is four floats, red, green, blue and opacity,
// so entry j starts at float 4 * j and a whole table is 4 * entries floats.
const int entries = TransferFuncWidget::kWidth;

// What the shader looks up for normalised value v: entry v * 511, filtered
// linearly between the neighbouring entries. Channel c (0..3).
double shaderLookup(const std::vector<float> &table, double value, int c)
{
    // Value 0 lands on the first entry and 1 on the last. Values outside 0 to 1 are not clamped
    // here, so callers must stay in that range.
    const double position = value * (entries - 1);
    // The cap keeps below + 1 inside the table. For value 1.0 the position is 511, so below
    // becomes 510 and the fraction 1.0, which yields the last entry exactly instead of reading one
    // past the end.
    const int below = std::min(entries - 2, int(std::floor(position)));
    const double fraction = position - below;
    return table[4 * below + c] * (1.0 - fraction) + table[4 * (below + 1) + c] * fraction;
}

// Copies the table out of the editor, so a test can hold the state from before a change and
// compare it with a sample taken after it.
std::vector<float> sampledTable(TransferFuncWidget &editor)
{
    const float *table = editor.sampleColorTable();
    return std::vector<float>(table, table + 4 * entries);
}

std::unique_ptr<TransferFuncWidget> resetEditor()
{
    auto editor = std::make_unique<TransferFuncWidget>();
    editor->setDefault();   // rather than waiting for the start-up timer
    return editor;
}

} // namespace

// Each test builds its own editor or selector, so no state passes from one test to the next. The
// table tests share one path: set points or apply a preset, sample the table, then compare it
// entry by entry.
class ColourMapsTest : public QObject
{
    Q_OBJECT

private slots:
    void namesParse_data();
    void namesParse();
    void presetMatchesPublishedTable_data();
    void presetMatchesPublishedTable();
    void opacityProfileStaysUnlessOpaque();
    void savedPresetLoadsAsTheSameTable();
    void selectorAnnouncesChoices();
};

void ColourMapsTest::namesParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reversed");
    QTest::newRow("plain") << "viridis" << true << "viridis" << false;
    // The suffix is split off: the name comes back as coolwarm and the reversal as its own flag.
    QTest::newRow("reversed") << "coolwarm_r" << true << "coolwarm" << true;
    QTest::newRow("case matters") << "Viridis" << false << "" << false;
    // Only one suffix counts. Taking one _r off leaves gray_r, which is not a preset name.
    QTest::newRow("reversed twice") << "gray_r_r" << false << "" << false;
    // With the suffix taken off no name is left, so this is rejected like the empty text.
    QTest::newRow("suffix alone") << "_r" << false << "" << false;
    QTest::newRow("empty") << "" << false << "" << false;
    QTest::newRow("unknown") << "jet" << false << "" << false;
}

void ColourMapsTest::namesParse()
{
    QFETCH(QString, text);
    QFETCH(bool, known);
    QFETCH(QString, name);
    QFETCH(bool, reversed);
    QString parsedName;
    // Starts as the opposite of the expected flag, so the comparison below can pass only if parse
    // really writes it.
    bool parsedReversed = !reversed;
    QCOMPARE(ColourMaps::parse(text, &parsedName, &parsedReversed), known);
    // For rejected text only the return value is checked; the name and reversed columns of those
    // rows are fillers.
    if (known) {
        QCOMPARE(parsedName, name);
        QCOMPARE(parsedReversed, reversed);
    }
    // The comparison covers the order as well as the names, so moving a preset within the list
    // fails here too.
    QCOMPARE(ColourMaps::names(),
             QStringList({"viridis", "magma", "cividis", "coolwarm", "gray", "turbo"}));
}

void ColourMapsTest::presetMatchesPublishedTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reversed");
    // Rows come from the list of names itself, so a preset added there is tested in both
    // directions at once and needs published samples to compare with.
    for (const QString &name : ColourMaps::names()) {
        QTest::newRow(qPrintable(name)) << name << false;
        QTest::newRow(qPrintable(name + "_r")) << name << true;
    }
}

// Within 2/255 of the published table in every channel, at the values the
// samples stand for, as the shader reads the table; and the pinned ends.
void ColourMapsTest::presetMatchesPublishedTable()
{
    QFETCH(QString, name);
    QFETCH(bool, reversed);
    auto editor = resetEditor();
    // Applied opaque, which is why the opacity looked up below must be 1 at every sample.
    editor->applyColourMap(ColourMaps::stops(name, reversed), true);
    const std::vector<float> table = sampledTable(*editor);
    const QVector<PublishedSample> samples = publishedSamples(name);
    // Guards the loop below, which would pass without checking anything if the samples came back
    // empty.
    QCOMPARE(samples.size(), 12);
    for (const PublishedSample &sample : samples) {
        const QColor expected = publishedColour(name, reversed, sample.entry);
        // The published tables have 256 entries, the editor's table 512. Entry 128 gives 128 / 255
        // = 0.502, position 256.5 in the editor's table, so the lookup mixes entries 256 and 257
        // about equally.
        const double value = sample.entry / 255.0;
        // Table channels run from 0 to 1; times 255 they are on the scale of the published integer
        // colours.
        const double levels[3] = {shaderLookup(table, value, 0) * 255, shaderLookup(table, value, 1) * 255,
                                  shaderLookup(table, value, 2) * 255};
        const int wanted[3] = {expected.red(), expected.green(), expected.blue()};
        for (int c = 0; c < 3; ++c)
            QVERIFY2(std::abs(levels[c] - wanted[c]) <= 2.0,
                     qPrintable(QString("entry %1 channel %2: %3, published %4")
                                    .arg(sample.entry).arg(c).arg(levels[c]).arg(wanted[c])));
        QCOMPARE(shaderLookup(table, value, 3), 1.0);
    }
    const QPolygonF points = editor->controlPoints();
    QCOMPARE(points.first().x(), 0.0);
    // Control points use widget coordinates, so the right edge is at x = 512, one past the last
    // column, 511.
    QCOMPARE(points.last().x(), double(TransferFuncWidget::kWidth));
    // Pins are stored by index beside the points, so the first and last pins belong to the two end
    // points checked above.
    const QVector<unsigned> pins = editor->pointEditor()->pointPins();
    QCOMPARE(pins.first(), unsigned(HoverPoints::PinLeft));
    QCOMPARE(pins.last(), unsigned(HoverPoints::PinRight));
}

// Without opaque, the opacity before the preset is the opacity after it,
// bends included; with it, every entry is opaque.
void ColourMapsTest::opacityProfileStaysUnlessOpaque()
{
    auto editor = resetEditor();
    // A bend at x = 300 that no preset point falls on.
    editor->pointEditor()->replacePointsAndColors(
        QPolygonF({QPointF(0, 100), QPointF(300, 10), QPointF(512, 70)}), {Qt::black, Qt::white, Qt::white});
    // Published before sampling, so the table is read after the editor has announced the new
    // points.
    editor->pointEditor()->publishPoints();
    const std::vector<float> before = sampledTable(*editor);

    editor->applyColourMap(ColourMaps::stops("magma", false), false);
    // Also serves further down as the colour reference for the opaque variant of the same preset.
    const std::vector<float> kept = sampledTable(*editor);
    for (int j = 0; j < entries; ++j)
        QVERIFY2(std::abs(kept[4 * j + 3] - before[4 * j + 3]) < 1e-4,
                 qPrintable(QString("entry %1: %2 before, %3 after").arg(j).arg(before[4 * j + 3]).arg(kept[4 * j + 3])));
    // The bend must survive as a control point of its own, so the user can still drag it after
    // applying a preset.
    QVERIFY(editor->controlPoints().contains(QPointF(300, 10)));

    editor->applyColourMap(ColourMaps::stops("magma", false), true);
    const std::vector<float> opaque = sampledTable(*editor);
    for (int j = 0; j < entries; ++j) {
        // Height 0 is the top of the editor and stands for full opacity, so here the old bends
        // must have no effect left.
        QCOMPARE(opaque[4 * j + 3], 1.0f);
        for (int c = 0; c < 3; ++c)
            QVERIFY(std::abs(opaque[4 * j + c] - kept[4 * j + c]) <= 1.0f / 255);
    }

    // Opaque on its own keeps places and colours.
    editor->pointEditor()->replacePointsAndColors(
        QPolygonF({QPointF(0, 100), QPointF(300, 10), QPointF(512, 70)}), {Qt::black, Qt::red, Qt::white});
    editor->pointEditor()->publishPoints();
    // Only the heights may change: 100, 10 and 70 all become 0, while x stays at 0, 300 and 512.
    editor->makeOpaque();
    QCOMPARE(editor->controlPoints(), QPolygonF({QPointF(0, 0), QPointF(300, 0), QPointF(512, 0)}));
    QCOMPARE(editor->pointEditor()->colorList()->at(1), QColor(Qt::red));
}

// Control points on whole columns: the file's integer positions lose nothing.
void ColourMapsTest::savedPresetLoadsAsTheSameTable()
{
    // The folder and the saved file are deleted when this object goes out of scope, also when a
    // check below returns early.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath("turbo.xml");
    auto editor = resetEditor();
    // Reversed and opaque, so the file must carry the stops in the order they were applied, not
    // the order of the plain preset.
    editor->applyColourMap(ColourMaps::stops("turbo", true), true);
    const std::vector<float> applied = sampledTable(*editor);
    QVERIFY(TransferFunctionFile::save(QFile::encodeName(file), editor->controlPoints(),
                                       *editor->pointEditor()->colorList()));

    // A second editor, so the table compared below can come only from what the file held.
    auto reloaded = resetEditor();
    QPolygonF points;
    QVector<QColor> colors;
    QVERIFY(TransferFunctionFile::load(QFile::encodeName(file), file, &points, &colors));
    // The file gives back points and colours as two lists matched by index. They are handed over
    // together, as for any transfer function.
    reloaded->pointEditor()->replacePointsAndColors(points, colors);
    reloaded->pointEditor()->publishPoints();
    const std::vector<float> loaded = sampledTable(*reloaded);
    // Covers all four channels of every entry, 2048 floats in total.
    for (int i = 0; i < 4 * entries; ++i)
        QVERIFY2(std::abs(loaded[i] - applied[i]) < 1e-6, qPrintable(QString("float %1").arg(i)));
}

void ColourMapsTest::selectorAnnouncesChoices()
{
    ColourMapSelector selector;
    QSignalSpy chosen(&selector, &ColourMapSelector::colourMapChosen);
    QCOMPARE(selector.presetList()->currentIndex(), -1);
    selector.reverseBox()->setChecked(true);   // no preset yet: nothing to flip
    QCOMPARE(chosen.count(), 0);

    selector.presetList()->setCurrentIndex(selector.presetList()->findText("cividis"));
    emit selector.presetList()->activated(selector.presetList()->currentIndex());
    QCOMPARE(chosen.count(), 1);
    // Opaque unless the user unticks it: the map's low end shows too.
    QCOMPARE(chosen.last(), QVariantList({"cividis", true, true}));

    selector.opaqueBox()->setChecked(false);
    QCOMPARE(chosen.last(), QVariantList({"cividis", true, false}));
    selector.reverseBox()->setChecked(false);
    QCOMPARE(chosen.last(), QVariantList({"cividis", false, false}));

    QVERIFY(selector.choose("turbo", true, false));
    QCOMPARE(chosen.count(), 4);   // one announcement for the whole choice
    QCOMPARE(chosen.last(), QVariantList({"turbo", true, false}));
    QVERIFY(!selector.choose("jet", false, false));
    QCOMPARE(chosen.count(), 4);
}

int runColourMapsTests(int argc, char **argv)
{
    ColourMapsTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "ColourMapsTest.moc"
