// The read-out of values under the cursor: the text at known points of an
// analytic field, exact values at the nodes and bilinear ones between them
// on a graded grid, and the view's read-out against the colour drawn under the cursor at any zoom and
// mirroring.
#include "SelectedTests.h"
#include "RenderFixtures.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <vector>

#include "ConsoleCapture.h"
#include "dataset/DataChannel.h"
#include "dataset/Dataset.h"
#include "view/FieldProbe.h"

Q_DECLARE_METATYPE(std::vector<float>)

namespace {

// Grid x 0 ... 3 and y 0 ... 2 in steps of 0.5 (7 x 5 nodes): velocity
// (1 + x, -y), Data 1 = x + 2 y. Every cell is 0.5 x 0.5.
DatasetFiles analyticFiles()
{
    DatasetFiles files = DatasetFiles::uniform(7, 5, 0.5f);
    files.scalarChannels = 1;
    files.record = [](int i, int j) {
        const float x = 0.5f * float(i);
        const float y = 0.5f * float(j);
        return std::vector<float>{1.0f + x, -y, 0.0f, x + 2.0f * y};
    };
    return files;
}

// The view point showing world point (x, y) of the analytic grid.
QPointF viewPointOf(double x, double y)
{
    return QPointF(x / 3.0, 1.0 - y / 2.0);
}

} // namespace

class FieldProbeTest : public QObject
{
    Q_OBJECT

private slots:
    void readoutText_data();
    void readoutText();
    void readsNodesExactlyAndCellsBilinearly();
    void singleColumnGrid();
    void neighbouringNodesReadApart_data();
    void neighbouringNodesReadApart();
    void viewReadoutMatchesColourUnderCursor_data();
    void viewReadoutMatchesColourUnderCursor();
    void viewReadoutWithoutDataset();
    void readoutFollowsTheViewUnderARestingCursor();
};

void FieldProbeTest::readoutText_data()
{
    QTest::addColumn<QPointF>("viewPoint");
    QTest::addColumn<bool>("velocityChannel");
    QTest::addColumn<QString>("text");

    // A cell centre weighs its four corners alike: linear fields come out exact.
    QTest::newRow("cell centre") << viewPointOf(1.25, 0.75) << false
        << "x = 1.25  y = 0.75   velocity (2.25, -0.75)  |v| = 2.37171   Data 1 = 2.75";
    // The Velocity channel is the sampled node magnitude, not |v| of the sampled vector:
    // (sqrt(4.25) + sqrt(6.5) + sqrt(5) + sqrt(7.25)) / 4.
    QTest::newRow("cell centre, Velocity") << viewPointOf(1.25, 0.75) << true
        << "x = 1.25  y = 0.75   velocity (2.25, -0.75)  |v| = 2.37171   Velocity = 2.38493";
    // Bilinear weights reproduce linear fields everywhere, on every border
    // (the left and bottom ones take the cell to their right or above) and
    // on the nodes.
    QTest::newRow("top border") << viewPointOf(1.25, 2.0) << false
        << "x = 1.25  y = 2   velocity (2.25, -2)  |v| = 3.0104   Data 1 = 5.25";
    QTest::newRow("right border") << viewPointOf(3.0, 0.75) << false
        << "x = 3  y = 0.75   velocity (4, -0.75)  |v| = 4.06971   Data 1 = 4.5";
    QTest::newRow("left border") << viewPointOf(0.0, 0.75) << false
        << "x = 0  y = 0.75   velocity (1, -0.75)  |v| = 1.25   Data 1 = 1.5";
    QTest::newRow("bottom border") << viewPointOf(1.25, 0.0) << false
        << "x = 1.25  y = 0   velocity (2.25, 0)  |v| = 2.25   Data 1 = 1.25";
    QTest::newRow("top right corner") << viewPointOf(3.0, 2.0) << false
        << "x = 3  y = 2   velocity (4, -2)  |v| = 4.47214   Data 1 = 7";
    QTest::newRow("left of the data") << viewPointOf(-0.3, 1.0) << false
        << "x = -0.3  y = 1   outside the data";
    QTest::newRow("above the data") << viewPointOf(1.5, 2.5) << false
        << "x = 1.5  y = 2.5   outside the data";
    QTest::newRow("a hair right of the data") << QPointF(1.0001, 0.5) << false
        << "x = 3  y = 1   outside the data";
}

void FieldProbeTest::readoutText()
{
    QFETCH(QPointF, viewPoint);
    QFETCH(bool, velocityChannel);
    QFETCH(QString, text);

    std::unique_ptr<Dataset> dataset = loadDataset(analyticFiles());
    QVERIFY(dataset);
    int magnitudeSlot = -1;
    {
        ConsoleCapture quiet;
        magnitudeSlot = dataset->createMagnitudeChannel(0, 1, 2);
    }
    const DataChannel *shown = dataset->getChannel(velocityChannel ? magnitudeSlot : 3);
    const FieldProbe probe(*dataset->getChannel(0), *dataset->getChannel(1), shown,
                           velocityChannel ? "Velocity" : "Data 1");
    ConsoleCapture console;
    const QString line = FieldProbe::text(probe.readAt(viewPoint.x(), viewPoint.y()));
    console.stop();
    QCOMPARE(line, text);
    QVERIFY2(console.err().empty(), console.err().c_str());
}

// On a non-square grid of uneven spacing with a field no interpolation
// reproduces: every node reads exactly the value it holds, every cell centre
// the mean of its four corners, and a point a quarter across and three
// quarters up a cell the bilinear blend of its corners. Positions are world
// coordinates (the command line's probes).
void FieldProbeTest::readsNodesExactlyAndCellsBilinearly()
{
    const std::vector<float> xs{0.0f, 0.3f, 0.45f, 1.1f, 1.2f, 2.0f, 2.9f};
    const std::vector<float> ys{-1.0f, -0.2f, 0.1f, 0.7f};
    DatasetFiles files = DatasetFiles::rectilinear(xs, ys);
    files.scalarChannels = 1;
    const auto value = [](int i, int j) { return std::sin(float(i + 5 * j)) * 7.0f; };
    files.record = [&value](int i, int j) {
        return std::vector<float>{float(i * i) - float(j), float(3 * j + i), 0.0f, value(i, j)};
    };
    std::unique_ptr<Dataset> dataset = loadDataset(files);
    QVERIFY(dataset);
    const DataChannel &channel = *dataset->getChannel(3);
    const FieldProbe probe(*dataset->getChannel(0), *dataset->getChannel(1), &channel, "Data 1");
    for (int j = 0; j < int(ys.size()); ++j) {
        for (int i = 0; i < int(xs.size()); ++i) {
            const FieldReading reading = probe.readAtWorld(xs[size_t(i)], ys[size_t(j)]);
            const QString where = QString("node %1, %2").arg(i).arg(j);
            QVERIFY2(reading.inside, qPrintable(where));
            QVERIFY2(reading.channelValue == value(i, j), qPrintable(where));
            QVERIFY2(reading.velocityX == float(i * i - j) && reading.velocityY == float(3 * j + i), qPrintable(where));
        }
    }
    for (int j = 1; j < int(ys.size()); ++j) {
        for (int i = 1; i < int(xs.size()); ++i) {
            const double x0 = xs[size_t(i - 1)], x1 = xs[size_t(i)], y0 = ys[size_t(j - 1)], y1 = ys[size_t(j)];
            const double corners[4] = {value(i - 1, j - 1), value(i, j - 1), value(i - 1, j), value(i, j)};
            const QString where = QString("cell %1, %2").arg(i).arg(j);
            const double centre = (corners[0] + corners[1] + corners[2] + corners[3]) / 4.0;
            QVERIFY2(std::fabs(probe.readAtWorld(0.5 * (x0 + x1), 0.5 * (y0 + y1)).channelValue - centre) < 1e-4,
                     qPrintable(where));
            const double blend = 0.75 * 0.25 * corners[0] + 0.25 * 0.25 * corners[1] + 0.75 * 0.75 * corners[2]
                               + 0.25 * 0.75 * corners[3];
            QVERIFY2(std::fabs(probe.readAtWorld(x0 + 0.25 * (x1 - x0), y0 + 0.75 * (y1 - y0)).channelValue - blend) < 1e-4,
                     qPrintable(where));
        }
    }
}

void FieldProbeTest::neighbouringNodesReadApart_data()
{
    QTest::addColumn<std::vector<float>>("xs");
    QTest::addColumn<std::vector<float>>("ys");
    QTest::addColumn<float>("base");            // Data 1 = base + 3 i + 2 j
    QTest::addColumn<QString>("node11");        // the read-out at node (1, 1)
    // Metres of a projected grid, pressure in pascals.
    QTest::newRow("UTM-like") << std::vector<float>{500000, 500030, 500060, 500090}
        << std::vector<float>{4000000, 4000030, 4000060} << 101320.0f
        << "x = 500030  y = 4000030   velocity (1, 0.5)  |v| = 1.11803   Data 1 = 101325";
    // Degrees a hundredth apart, the smallest spacing counting on a graded axis.
    QTest::newRow("graded degrees") << std::vector<float>{100.0f, 100.01f, 100.02f, 101.0f}
        << std::vector<float>{-45.5f, -45.45f, -40.0f} << 280.0f
        << "x = 100.01  y = -45.45   velocity (1, 0.5)  |v| = 1.11803   Data 1 = 285";
}

// Positions and values carry the digits that tell every node from its
// neighbours, on grids whose coordinates or values are large against their steps.
void FieldProbeTest::neighbouringNodesReadApart()
{
    QFETCH(std::vector<float>, xs);
    QFETCH(std::vector<float>, ys);
    QFETCH(float, base);
    QFETCH(QString, node11);
    DatasetFiles files = DatasetFiles::rectilinear(xs, ys);
    files.scalarChannels = 1;
    files.record = [base](int i, int j) {
        return std::vector<float>{1.0f, 0.5f, 0.0f, base + 3.0f * float(i) + 2.0f * float(j)};
    };
    std::unique_ptr<Dataset> dataset = loadDataset(files);
    QVERIFY(dataset);
    const FieldProbe probe(*dataset->getChannel(0), *dataset->getChannel(1), dataset->getChannel(3), "Data 1");
    const auto textAt = [&](int i, int j) { return probe.textAtWorld(xs[size_t(i)], ys[size_t(j)], QString()); };
    QCOMPARE(textAt(1, 1), node11);
    // Each part of the line (x, y, the value) differs from the neighbour's.
    const auto parts = [](const QString &text) {
        const QStringList words = text.split(' ', Qt::SkipEmptyParts);
        return QStringList{words.value(2), words.value(5), words.last()};
    };
    for (int j = 0; j < int(ys.size()); ++j) {
        for (int i = 0; i < int(xs.size()); ++i) {
            const QStringList here = parts(textAt(i, j));
            if (i > 0) {
                const QStringList left = parts(textAt(i - 1, j));
                QVERIFY2(here[0] != left[0] && here[2] != left[2], qPrintable(here.join(' ') + " | " + left.join(' ')));
            }
            if (j > 0) {
                const QStringList below = parts(textAt(i, j - 1));
                QVERIFY2(here[1] != below[1] && here[2] != below[2], qPrintable(here.join(' ') + " | " + below.join(' ')));
            }
        }
    }
}

// A single column has no cells: the read-out gives the nearest node at or
// above the point, and stays outside left and right of the unit square.
void FieldProbeTest::singleColumnGrid()
{
    DatasetFiles files = DatasetFiles::rectilinear({2.0f}, {0.0f, 1.0f, 2.0f});
    files.record = [](int, int j) { return std::vector<float>{float(j), 1.0f, 0.0f}; };
    std::unique_ptr<Dataset> dataset = loadDataset(files);
    QVERIFY(dataset);
    const FieldProbe probe(*dataset->getChannel(0), *dataset->getChannel(1), nullptr, QString());
    QCOMPARE(FieldProbe::text(probe.readAt(0.5, 0.0)), QString("x = 2  y = 2   velocity (2, 1)  |v| = 2.23607"));
    QCOMPARE(FieldProbe::text(probe.readAt(1.5, 0.5)), QString("x = 2  y = 1   outside the data"));
}

void FieldProbeTest::viewReadoutMatchesColourUnderCursor_data()
{
    QTest::addColumn<int>("wheelSteps");    // positive: away from the user, the field shrinks
    QTest::addColumn<bool>("mirrorX");
    QTest::addColumn<bool>("mirrorY");

    QTest::newRow("as opened") << 0 << false << false;
    QTest::newRow("zoomed out") << 3 << false << false;
    QTest::newRow("zoomed in") << -2 << false << false;
    QTest::newRow("mirrored x") << 0 << true << false;
    QTest::newRow("mirrored y") << 0 << false << true;
    QTest::newRow("mirrored both, zoomed out") << 2 << true << true;
}

// The read-out names the value whose colour is drawn under the cursor: with
// a ramp transfer function red encodes the normalised value. Where the
// read-out says "outside the data" the background shows.
void FieldProbeTest::viewReadoutMatchesColourUnderCursor()
{
    QFETCH(int, wheelSteps);
    QFETCH(bool, mirrorX);
    QFETCH(bool, mirrorY);

    ShownView shown;
    FlowWidget &view = shown.view();
    // Non-square, Data 1 = 1 + i + 2 j over 40 x 24 nodes.
    QVERIFY(shown.load(uniformFlowFiles(40, 24, 0.5f, -0.25f, 1)));
    shown.uploadRampTable();
    view.setGlyphActive(0);
    view.setCurrentChannelTexture(1);
    turnWheelSteps(view, wheelSteps);
    if (mirrorX)
        QTest::keyClick(&view, Qt::Key_X);
    if (mirrorY)
        QTest::keyClick(&view, Qt::Key_Y);
    const Frame frame = shown.render();
    const float minimum = view.shownChannelScale().minimum;
    const float maximum = view.shownChannelScale().maximum;
    QCOMPARE(view.shownChannelScale().name, QString("Data 1"));

    QSignalSpy probed(&view, &FlowWidget::fieldProbed);
    int inside = 0;
    int insideOnBackground = 0;   // the field's edge may fall between sample and pixel
    for (int y = 12; y < 640; y += 41) {
        for (int x = 7; x < 640; x += 37) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &move);
            QVERIFY(!probed.isEmpty());
            const QString text = probed.takeLast().at(0).toString();
            const QColor colour = frame.pixel(x, 639 - y);
            const QString where = QString("pixel %1, %2: %3, colour %4 %5 %6")
                                      .arg(x).arg(y).arg(text).arg(colour.red()).arg(colour.green()).arg(colour.blue());
            if (text.endsWith("outside the data")) {
                QVERIFY2(colour.red() < 4 && colour.green() < 4 && colour.blue() < 4, qPrintable(where));
                continue;
            }
            const double value = channelValueIn(text, "Data 1");
            QVERIFY2(!std::isnan(value), qPrintable(where));
            // Away from the field's edges: there the picture's texture
            // filtering reaches over the edge (and lines the texels up half a
            // texel off their sample points).
            const QRegularExpressionMatch position = QRegularExpression("^x = (\\S+)  y = (\\S+) ").match(text);
            const double worldX = position.captured(1).toDouble();
            const double worldY = position.captured(2).toDouble();
            if (worldX < 1.0 / 40 || worldX > 1.0 - 1.0 / 40 || worldY < 1.0 / 24 || worldY > 1.0 - 1.0 / 24)
                continue;
            const double normalised = (value - minimum) / (maximum - minimum);
            if (colour.green() < 50 || colour.green() > 80) {
                ++insideOnBackground;
                continue;
            }
            QVERIFY2(std::fabs(colour.redF() - normalised) < 0.03, qPrintable(where));
            ++inside;
        }
    }
    QVERIFY2(inside > 40, qPrintable(QString::number(inside)));
    QVERIFY2(insideOnBackground <= 3, qPrintable(QString::number(insideOnBackground)));
}

void FieldProbeTest::viewReadoutWithoutDataset()
{
    ShownView shown;
    QSignalSpy probed(&shown.view(), &FlowWidget::fieldProbed);
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&shown.view(), &move);
    QCOMPARE(probed.size(), 1);
    QCOMPARE(probed.at(0).at(0).toString(), QString());
    QVERIFY(!shown.view().shownChannelScale().valid);
}

// A cursor resting over the view reads what lies under it now: every change
// of the picture (values, channel, zoom, mirror) sends a new read-out once
// the view has drawn it, without a mouse move.
void FieldProbeTest::readoutFollowsTheViewUnderARestingCursor()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(uniformFlowFiles(40, 24, 0.5f, -0.25f, 1)));
    view.setCurrentChannelTexture(1);
    shown.render();
    const QPoint pixel(200, 300);
    QSignalSpy probed(&view, &FlowWidget::fieldProbed);
    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QCOMPARE(probed.size(), 1);
    QString shownText = probed.takeLast().at(0).toString();

    Dataset &data = *shown.lastDataset();
    DataChannel &values = *data.getChannel(Dataset::velocityChannels);
    const std::vector<std::function<void()>> changes = {
        [&] {
            std::vector<float> tripled;
            for (int node = 0; node < values.getValueCount(); ++node)
                tripled.push_back(values.getValue(node) * 3.0f + 7.0f);
            QVERIFY(values.replaceValues(std::move(tripled)));
            view.channelsChanged();
        },
        [&] { view.setCurrentChannelTexture(0); },
        [&] { turnWheel(view, 120); },
        [&] { QTest::keyClick(&view, Qt::Key_X); },
    };
    for (size_t change = 0; change < changes.size(); ++change) {
        changes[change]();
        view.IdleFunc();
        QVERIFY2(!probed.isEmpty(), qPrintable(QString("change %1").arg(change)));
        const QString text = probed.takeLast().at(0).toString();
        QVERIFY2(text != shownText, qPrintable(QString("change %1: %2").arg(change).arg(text)));
        QCOMPARE(text, view.probeText(pixel));
        shownText = text;
    }
    // Once the cursor has left, changes send nothing.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    probed.clear();
    QTest::keyClick(&view, Qt::Key_Y);
    view.IdleFunc();
    QVERIFY(probed.isEmpty());
}

int runFieldProbeTests(int argc, char **argv)
{
    FieldProbeTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "FieldProbeTest.moc"
