/*
 * Checks the transfer function editor from outside: the default it resets to, how its end points
 * react to the mouse, what it paints, and the table it samples from points and colours. The
 * default arrives only once the event loop runs, so tests that need a settled editor take one from
 * makeResetEditor() and then swap in their own points with loadPoints(). Sampled tables are read
 * as 512 groups of four floats, red, green, blue and opacity, where opacity comes from a point's
 * height and not from its colour.
 */
#include "SelectedTests.h"
#include "TransferTestSupport.h"

#include "transfer/HoverPoints.h"
#include "transfer/TransferFuncWidget.h"

#include <QSignalSpy>
#include <QTest>
#include <QVector4D>

#include <memory>

namespace {

// The table is flat, so entry 100 occupies floats 400 to 403. The index must stay within 0 to 511,
// as nothing checks it here.
QVector4D tableEntry(const float *table, int index)
{
    return QVector4D(table[4 * index], table[4 * index + 1], table[4 * index + 2], table[4 * index + 3]);
}

// Compares each component on its own. The bound is inclusive, so a tolerance of 0 demands exact
// equality.
bool entryClose(const QVector4D &actual, const QVector4D &expected, float tolerance)
{
    for (int c = 0; c < 4; ++c)
        if (std::abs(actual[c] - expected[c]) > tolerance)
            return false;
    return true;
}

QString describe(const QVector4D &v)
{
    // Eight significant digits keep a miss just over the 1e-4 tolerance visible in the failure
    // message.
    return QString("(%1, %2, %3, %4)").arg(v.x(), 0, 'g', 8).arg(v.y(), 0, 'g', 8).arg(v.z(), 0, 'g', 8).arg(v.w(), 0, 'g', 8);
}

// An editor whose default reset has happened.
std::unique_ptr<TransferFuncWidget> makeResetEditor()
{
    auto editor = std::make_unique<TransferFuncWidget>();
    // The spy can be attached after construction because the reset is signalled only later, from
    // the event loop that qWaitFor() runs. A timeout gives a null pointer, which callers must
    // check before using the editor.
    QSignalSpy changed(editor.get(), &TransferFuncWidget::colorsChanged);
    editor->show();
    if (!QTest::qWaitFor([&] { return changed.count() > 0; }, 5000))
        return nullptr;
    return editor;
}

void loadPoints(TransferFuncWidget *editor, const QVector<QPointF> &points, const QVector<QColor> &colors)
{
    // Points and colours are replaced in one call so that their indexes match; publishing then
    // announces the new state through colorsChanged.
    editor->pointEditor()->replacePointsAndColors(points, colors);
    editor->pointEditor()->publishPoints();
}

// One expected table entry: the column, its four components and the allowed error per component.
struct Entry
{
    int index;
    QVector4D value;
    float tolerance;
};

} // namespace

// Lets a vector of entries travel through QVariant, which addColumn() and QFETCH need. The macro
// has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(QVector<Entry>)

class TransferFuncWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void resetsToDefault_data();
    void resetsToDefault();
    void defaultEndsArePinned();
    void paintsBlackWithGreyFrame();
    void sampleColorTable_data();
    void sampleColorTable();
    void uncoveredEntriesKeepTheirValues();
    void colourAlphaDoesNotReachTheTable();
};

void TransferFuncWidgetTest::resetsToDefault_data()
{
    QTest::addColumn<bool>("afterConstruction");   // else setDefault() after a load
    QTest::newRow("reset after construction") << true;
    QTest::newRow("setDefault replaces loaded points") << false;
}

void TransferFuncWidgetTest::resetsToDefault()
{
    QFETCH(bool, afterConstruction);
    std::unique_ptr<TransferFuncWidget> editor;
    if (afterConstruction) {
        editor = std::make_unique<TransferFuncWidget>();
        QCOMPARE(editor->size(), QSize(512, 100));
        QCOMPARE(editor->sizeHint(), QSize(512, 100));
    } else {
        editor = makeResetEditor();
        QVERIFY(editor);
        loadPoints(editor.get(), {{0, 10}, {100, 20}, {300, 30}, {512, 40}}, {Qt::red, Qt::green, Qt::blue, Qt::yellow});
    }
    // Attached after loadPoints() so that the notification from loading is not counted, yet before
    // the event loop can deliver the reset of a newly constructed editor.
    QSignalSpy changed(editor.get(), &TransferFuncWidget::colorsChanged);

    if (afterConstruction) {
        QCOMPARE(changed.count(), 0);
        // Spoil the construction-time points; the reset must put the default back.
        editor->pointEditor()->replacePoints(pointsOf({{40, 40}, {50, 50}, {60, 60}}));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 5000);
    } else {
        // Unlike the reset after construction, this one notifies before returning, so no waiting
        // is needed.
        editor->setDefault();
        QCOMPARE(changed.count(), 1);
    }

    const QPolygonF expected = pointsOf({{0, 100}, {512, 0}});
    QCOMPARE(changed.at(0).at(0).value<QPolygonF>(), expected);
    // Compares addresses: the signal hands out the editor's own colour list, not a copy, so
    // receivers see later changes to it.
    QCOMPARE(changed.at(0).at(1).value<QVector<QColor> *>(), editor->pointEditor()->colorList());
    QCOMPARE(editor->controlPoints(), expected);
    QCOMPARE(*editor->pointEditor()->colorList(), (QVector<QColor>{QColor(Qt::black), QColor(Qt::white)}));
    QCOMPARE(editor->pointEditor()->pointPins(), (QVector<unsigned>{HoverPoints::PinLeft, HoverPoints::PinRight}));
    QCOMPARE(editor->pointEditor()->pointOrder(), HoverPoints::OrderByX);
}

void TransferFuncWidgetTest::defaultEndsArePinned()
{
    auto editor = makeResetEditor();
    QVERIFY(editor);
    QSignalSpy changed(editor.get(), &TransferFuncWidget::colorsChanged);

    // The press at (2, 98) is close enough to pick the end point at (0, 100). The right button
    // asks for its removal, which the pin refuses; the left button then starts a drag.
    QTest::mousePress(editor.get(), Qt::RightButton, Qt::NoModifier, QPoint(2, 98));
    QTest::mousePress(editor.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 98));
    sendMouse(editor.get(), QEvent::MouseMove, QPoint(300, 40), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(editor.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
    QTest::mousePress(editor.get(), Qt::RightButton, Qt::NoModifier, QPoint(509, 2));
    QTest::mousePress(editor.get(), Qt::LeftButton, Qt::NoModifier, QPoint(509, 2));
    sendMouse(editor.get(), QEvent::MouseMove, QPoint(100, 70), Qt::NoButton, Qt::LeftButton);

    // Pinned points keep their x and follow only the cursor's y. Dragging to (300, 40) gives (0,
    // 40), not (0, 42), so the two pixels between press and point are not carried along.
    QCOMPARE(editor->controlPoints(), (pointsOf({{0, 40}, {512, 70}})));
    // Every press and move is relayed: two refused removals, two moves.
    QCOMPARE(changed.count(), 4);
}

void TransferFuncWidgetTest::paintsBlackWithGreyFrame()
{
    auto editor = makeResetEditor();
    QVERIFY(editor);
    const QImage picture = editor->grab().toImage();
    const QColor frame(146, 146, 146);
    QCOMPARE(picture.pixelColor(0, 0), frame);
    QCOMPARE(picture.pixelColor(0, 50), frame);
    QCOMPARE(picture.pixelColor(511, 50), frame);
    QCOMPARE(picture.pixelColor(256, 99), frame);
    // Both black samples lie in the corners opposite the default points (0, 100) and (512, 0),
    // clear of the overlay.
    QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(500, 95), QColor(Qt::black));
    // The overlay is drawn on top: the white end marker.
    QCOMPARE(picture.pixelColor(509, 2), QColor(Qt::white));
}

void TransferFuncWidgetTest::sampleColorTable_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QVector<QColor>>("colors");
    QTest::addColumn<QVector<Entry>>("entries");

    QVector<Entry> ramp{{0, {0, 0, 0, 0}, 0}};
    // Colour and opacity both rise linearly from 0 at column 0 to 1 at column 512, so each
    // component of entry j is j / 512. Column 512 lies outside the table, which is why the last
    // entry stays just below 1.
    for (int j = 1; j < 512; j += 17)
        ramp << Entry{j, QVector4D(j, j, j, j) / 512.0f, 1e-4f};
    ramp << Entry{511, QVector4D(511, 511, 511, 511) / 512.0f, 1e-4f};
    QTest::newRow("default ramp") << pointsOf({{0, 100}, {512, 0}})
                                  << QVector<QColor>{Qt::black, Qt::white} << ramp;

    // Column 128 is halfway from black to red while the height goes from 100 to 0, giving red 0.5
    // and opacity 0.5. Column 256 starts the second segment and must hit its point exactly; 384 is
    // halfway from red to white.
    QTest::newRow("red point in the middle")
        << pointsOf({{0, 100}, {256, 0}, {512, 0}}) << QVector<QColor>{Qt::black, Qt::red, Qt::white}
        << QVector<Entry>{{0, {0, 0, 0, 0}, 0},
                          {128, {0.5f, 0, 0, 0.5f}, 1e-4f},
                          {255, {255 / 256.0f, 0, 0, 255 / 256.0f}, 1e-4f},
                          {256, {1, 0, 0, 1}, 0},
                          {384, {1, 0.5f, 0.5f, 1}, 1e-4f},
                          {511, {1, 255 / 256.0f, 255 / 256.0f, 1}, 1e-4f}};

    // 100.2 and 100.9 both truncate to column 100: that segment writes
    // nothing and the next one starts at column 100.
    QTest::newRow("two points in one column")
        << pointsOf({{0, 100}, {100.2, 0}, {100.9, 50}, {512, 0}})
        << QVector<QColor>{Qt::black, Qt::red, Qt::green, Qt::white}
        << QVector<Entry>{{99, {0.99f, 0, 0, 0.99f}, 1e-4f},
                          {100, {0, 1, 0, 0.5f}, 0},
                          {306, {0.5f, 1, 0.5f, 0.75f}, 1e-4f}};
}

void TransferFuncWidgetTest::sampleColorTable()
{
    QFETCH(QPolygonF, points);
    QFETCH(QVector<QColor>, colors);
    QFETCH(QVector<Entry>, entries);
    auto editor = makeResetEditor();
    QVERIFY(editor);
    loadPoints(editor.get(), points, colors);

    const float *table = editor->sampleColorTable();

    for (const Entry &entry : entries) {
        const QVector4D actual = tableEntry(table, entry.index);
        QVERIFY2(entryClose(actual, entry.value, entry.tolerance),
                 qPrintable(QString("entry %1 is %2, expected %3")
                                .arg(entry.index).arg(describe(actual), describe(entry.value))));
    }
}

void TransferFuncWidgetTest::uncoveredEntriesKeepTheirValues()
{
    // The table starts at zero and a sampling without segments writes nothing.
    TransferFuncWidget fresh;
    // Removes the points set up by construction before the event loop can run the reset, so there
    // is no segment to sample.
    fresh.pointEditor()->replacePoints({});
    const float *freshTable = fresh.sampleColorTable();
    QCOMPARE(QVector<float>(freshTable, freshTable + 512 * 4), QVector<float>(512 * 4, 0.0f));

    auto editor = makeResetEditor();
    QVERIFY(editor);
    const float *table = editor->sampleColorTable();
    QVector<QVector4D> before;
    for (int j = 0; j < 512; ++j)
        before << tableEntry(table, j);

    // Only columns from 100 on are covered now. Entry 99 must still hold 99 / 512 from the default
    // ramp, while entry 100 becomes opaque red.
    loadPoints(editor.get(), {{100, 0}, {512, 0}}, {Qt::red, Qt::white});
    editor->sampleColorTable();
    for (int j = 0; j < 100; ++j)
        QCOMPARE(tableEntry(table, j), before.at(j));
    // Read through the pointer from the first sampling, so this also requires later calls to
    // refill the same buffer.
    QCOMPARE(tableEntry(table, 100), QVector4D(1, 0, 0, 1));

    // No points: nothing is written at all.
    loadPoints(editor.get(), {}, {});
    editor->sampleColorTable();
    QCOMPARE(tableEntry(table, 100), QVector4D(1, 0, 0, 1));
}

void TransferFuncWidgetTest::colourAlphaDoesNotReachTheTable()
{
    auto editor = makeResetEditor();
    QVERIFY(editor);
    const QPolygonF points = pointsOf({{0, 100}, {256, 30}, {512, 0}});
    loadPoints(editor.get(), points, {Qt::black, QColor(255, 0, 0, 255), Qt::white});
    const float *table = editor->sampleColorTable();
    // The copy is needed because the next sampling overwrites the buffer that table points to.
    const QVector<float> opaque(table, table + 512 * 4);

    loadPoints(editor.get(), points, {QColor(0, 0, 0, 10), QColor(255, 0, 0, 128), QColor(255, 255, 255, 0)});
    editor->sampleColorTable();

    QCOMPARE(QVector<float>(table, table + 512 * 4), opaque);
    // The middle point at height 30 gives opacity 1 - 30 / 100 = 0.7, although its colour now has
    // an alpha of 128.
    QCOMPARE(tableEntry(table, 256), QVector4D(1, 0, 0, 0.7f));
}

int runTransferFuncWidgetTests(int argc, char **argv)
{
    TransferFuncWidgetTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "TransferFuncWidgetTest.moc"
