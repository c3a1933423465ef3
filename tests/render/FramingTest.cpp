// Frames through the view's framing: world proportions, the fitted field on
// open, zoom about the pointer, panning, clicks, read-out and lines agreeing
// after every change of the framing, colours drawn where the read-out reports
// them, and the axes.
#include "SelectedTests.h"
#include "RenderFixtures.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <functional>

#include "ConsoleCapture.h"
#include "dataset/DataChannel.h"
#include "dataset/Dataset.h"
#include "dataset/GridGeometry.h"
#include "view/AxesLayout.h"

namespace {

// A rectilinear grid over [x0, x1] x [y0, y1] with the given node counts;
// columns graded (denser towards both ends) when graded is set.
DatasetFiles boxFiles(int dimX, int dimY, double x0, double x1, double y0, double y1, bool graded = false)
{
    std::vector<float> xs;
    std::vector<float> ys;
    for (int i = 0; i < dimX; ++i) {
        double t = double(i) / (dimX - 1);
        if (graded)
            t = 0.5 - 0.5 * std::cos(M_PI * t);
        xs.push_back(float(x0 + t * (x1 - x0)));
    }
    for (int j = 0; j < dimY; ++j)
        ys.push_back(float(y0 + double(j) / (dimY - 1) * (y1 - y0)));
    DatasetFiles files = DatasetFiles::rectilinear(xs, ys);
    files.scalarChannels = 1;
    return files;
}

// "x = 0.512  y = 0.25 ..." -> (0.512, 0.25).
QPointF positionIn(const QString &text)
{
    const QRegularExpression pattern(QStringLiteral("^x = (\\S+)  y = (\\S+) "));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? QPointF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QPointF(std::nan(""), std::nan(""));
}

void drag(FlowWidget &view, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &from,
          const QPoint &to)
{
    QTest::mousePress(&view, button, modifiers, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), button, button, modifiers);
    QCoreApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, button, modifiers, to);
}

// Pixels (y from the top) that are not the background.
QRect drawnArea(const Frame &frame)
{
    QRect area;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const QColor c = frame.pixel(x, frame.height - 1 - y);
            if (c.red() + c.green() + c.blue() > 30)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}

// Where x crosses the middle between the samples of f at pixels x and x + 1,
// in pixels (the pixel's centre at x + 0.5); -1 when it does not.
double middleCrossing(int from, int to, const std::function<double(int)> &f, double middle)
{
    for (int x = from; x + 1 <= to; ++x) {
        const double a = f(x);
        const double b = f(x + 1);
        if (a < middle && b >= middle)
            return x + 0.5 + (middle - a) / (b - a);
    }
    return -1.0;
}

} // namespace

class FramingTest : public QObject
{
    Q_OBJECT

private slots:
    void fieldOpensFittedInWorldProportions_data();
    void fieldOpensFittedInWorldProportions();
    void sameWorldSameFrame();
    void colourChangesWhereReadoutChanges_data();
    void colourChangesWhereReadoutChanges();
    void wheelKeepsPointUnderPointer();
    void panMovesPictureByDrag_data();
    void panMovesPictureByDrag();
    void clickReadoutAndLineAgree_data();
    void clickReadoutAndLineAgree();
    void axesTicksWhereReadoutReportsThem();
};

void FramingTest::fieldOpensFittedInWorldProportions_data()
{
    QTest::addColumn<QRectF>("world");  // x, y, width, height
    QTest::addColumn<QSize>("nodes");
    QTest::addColumn<bool>("graded");
    QTest::addColumn<QRect>("area");    // where the field is drawn, y from the top

    QTest::newRow("square") << QRectF(0, 0, 1, 1) << QSize(32, 32) << false << QRect(0, 0, 640, 640);
    QTest::newRow("graded 80 x 96 on the unit square") << QRectF(0, 0, 1, 1) << QSize(80, 96) << true
                                                       << QRect(0, 0, 640, 640);
    QTest::newRow("wide 160 x 85, 16 x 8.5") << QRectF(-4, -4.25, 16, 8.5) << QSize(160, 85) << false
                                             << QRect(0, 150, 640, 340);
    QTest::newRow("tall 20 x 20, 1 x 2") << QRectF(0, 0, 1, 2) << QSize(20, 20) << false << QRect(160, 0, 320, 640);
}

void FramingTest::fieldOpensFittedInWorldProportions()
{
    QFETCH(QRectF, world);
    QFETCH(QSize, nodes);
    QFETCH(bool, graded);
    QFETCH(QRect, area);
    ShownView shown;
    FlowWidget &view = shown.view();
    // A zoom before: opening fits anew.
    turnWheelSteps(view, -3);
    DatasetFiles files = boxFiles(nodes.width(), nodes.height(), world.left(), world.right(), world.top(),
                                  world.bottom(), graded);
    files.record = [](int, int) { return std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}; };
    QVERIFY(shown.load(files));
    shown.uploadRampTable();
    view.setGlyphActive(0);
    view.setCurrentChannelTexture(1);
    const QRect drawn = drawnArea(shown.render());
    QVERIFY2(qAbs(drawn.left() - area.left()) <= 1 && qAbs(drawn.right() - area.right()) <= 1
                 && qAbs(drawn.top() - area.top()) <= 1 && qAbs(drawn.bottom() - area.bottom()) <= 1,
             qPrintable(QString("%1 %2 %3 %4").arg(drawn.left()).arg(drawn.top()).arg(drawn.width()).arg(drawn.height())));
}

// The same analytic field on a 2 x 1 domain sampled by 64 x 64 and by 128 x 64
// nodes: the same picture, a circle drawn round, arrows at their true angles,
// a line clicked at one pixel through the same pixels.
void FramingTest::sameWorldSameFrame()
{
    auto analytic = [](DatasetFiles files) {
        const std::vector<float> xs = files.xs;
        const std::vector<float> ys = files.ys;
        files.record = [xs, ys](int i, int j) {
            const float dx = xs[size_t(i)] - 1.0f;
            const float dy = ys[size_t(j)] - 0.5f;
            return std::vector<float>{1.0f, 1.0f, 0.0f, std::sqrt(dx * dx + dy * dy)};
        };
        return files;
    };
    std::vector<Frame> frames;
    std::vector<QVector<QPoint>> clicked;
    for (int dimX : {64, 128}) {
        ShownView shown;
        FlowWidget &view = shown.view();
        QVERIFY(shown.load(analytic(boxFiles(dimX, 64, 0, 2, 0, 1))));
        shown.uploadRampTable();
        view.setCurrentChannelTexture(1);
        view.setGlyphActive(0);
        frames.push_back(shown.render());
        // The arrows of velocity (1, 1) point up and right at 45 degrees
        // (the view shows world y down the rows: mirrored here to point up).
        QTest::keyClick(&view, Qt::Key_Y);
        view.setDataChannelActive(0);
        view.setGlyphActive(2);
        const Frame arrows = shown.render();
        const QPointF centre = arrows.toWindow(0.45, 0.45);
        QVERIFY(arrowPointsAlong(arrows, centre, QPointF(M_SQRT1_2, M_SQRT1_2), view.getGlyphSize()));
        // A line clicked at the same pixel: its green pixels.
        view.setGlyphActive(0);
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(250, 330));
        const Frame line = shown.render();
        QVector<QPoint> green;
        for (int y = 0; y < line.height; ++y)
            for (int x = 0; x < line.width; ++x) {
                const QColor colour = line.pixel(x, y);
                if (colour.green() > 200 && colour.red() < 60)
                    green.append(QPoint(x, y));
            }
        clicked.push_back(green);
    }
    // The clicked lines run through the same pixels, give or take one.
    QVERIFY(clicked[0].size() > 200);
    for (int k = 0; k < 2; ++k) {
        int apart = 0;
        for (const QPoint &p : clicked[size_t(k)]) {
            bool near = false;
            for (const QPoint &q : clicked[size_t(1 - k)])
                near = near || (qAbs(p.x() - q.x()) <= 1 && qAbs(p.y() - q.y()) <= 1);
            apart += near ? 0 : 1;
        }
        QVERIFY2(apart * 50 <= clicked[size_t(k)].size(),
                 qPrintable(QString("%1 of %2 pixels apart").arg(apart).arg(clicked[size_t(k)].size())));
    }
    // Whole-frame difference, and the circle of value 0.4 round: as wide as high.
    double difference = 0.0;
    for (size_t k = 0; k < frames[0].rgba.size(); ++k)
        difference += std::abs(int(frames[0].rgba[k]) - int(frames[1].rgba[k]));
    difference /= double(frames[0].rgba.size());
    QVERIFY2(difference < 1.5, qPrintable(QString::number(difference)));
    for (const Frame &frame : frames) {
        // The ramp table's red rises with the value (0 ... 1.118 over the field).
        const double threshold = 0.4 / std::sqrt(1.25) * 255.0;
        // Inside the circle and on the field (the ramp's green is 0.25, the background's 0).
        auto inside = [&](int x, int y) {
            const QColor colour = frame.pixel(x, y);
            return colour.red() < threshold && colour.green() > 30;
        };
        int width = 0;
        int height = 0;
        for (int x = 0; x < frame.width; ++x)
            width += inside(x, frame.height / 2) ? 1 : 0;
        for (int y = 0; y < frame.height; ++y)
            height += inside(frame.width / 2, y) ? 1 : 0;
        QVERIFY2(qAbs(width - height) <= 3, qPrintable(QString("%1 x %2").arg(width).arg(height)));
        QVERIFY2(qAbs(width - 0.8 * 320) <= 10, qPrintable(QString::number(width)));  // diameter 0.8 at 320 pixels a unit
    }
}

// A sharp step in Data 1 between columns 3 and 4 of an 8 x 8 grid: the colour
// changes under the pixel where the read-out changes.
void FramingTest::colourChangesWhereReadoutChanges_data()
{
    QTest::addColumn<QRectF>("world");  // x, y, width, height
    QTest::addColumn<QSize>("nodes");
    QTest::addColumn<double>("step");   // world x from which Data 1 is 1 (0 before)

    QTest::newRow("square 8 x 8, step half way") << QRectF(0, 0, 1, 1) << QSize(8, 8) << 0.5;
    QTest::newRow("square 16 x 16, step at 0.3") << QRectF(0, 0, 1, 1) << QSize(16, 16) << 0.3;
    QTest::newRow("wide 24 x 10 on 2 x 1") << QRectF(0, 0, 2, 1) << QSize(24, 10) << 0.6;
    QTest::newRow("tall 9 x 20 on 1 x 2") << QRectF(-1, 3, 1, 2) << QSize(9, 20) << -0.55;
}

// A step in Data 1 between two columns of nodes: the colour crosses its
// middle within a pixel of where the read-out's value does (both
// interpolate the nodes bilinearly), and at every node of a row the colour
// is the transfer function's colour of the node's own value.
void FramingTest::colourChangesWhereReadoutChanges()
{
    QFETCH(QRectF, world);
    QFETCH(QSize, nodes);
    QFETCH(double, step);
    ShownView shown;
    FlowWidget &view = shown.view();
    DatasetFiles files = boxFiles(nodes.width(), nodes.height(), world.left(), world.right(), world.top(),
                                  world.bottom());
    const std::vector<float> xs = files.xs;
    files.record = [xs, step](int i, int) {
        return std::vector<float>{1.0f, 0.0f, 0.0f, double(xs[size_t(i)]) >= step ? 1.0f : 0.0f};
    };
    QVERIFY(shown.load(files));
    shown.uploadRampTable();
    view.setGlyphActive(0);
    view.setCurrentChannelTexture(1);
    const Frame frame = shown.render();

    // The field's middle row, across the whole window.
    const int row = frame.height - 1 - int(std::floor(frame.toWindow(0.5, 0.5).y()));
    const double readout = middleCrossing(0, frame.width - 1, [&](int x) {
        return channelValueIn(view.probeText(QPoint(x, row)), "Data 1");
    }, 0.5);
    const double colour = middleCrossing(0, frame.width - 1, [&](int x) {
        return frame.pixel(x, frame.height - 1 - row).redF();
    }, 0.5);
    // The read-out crosses the middle half way between the last node before the step and the first after it.
    int first = 0;
    while (double(xs[size_t(first)]) < step)
        ++first;
    const double between = 0.5 * (double(xs[size_t(first - 1)]) + double(xs[size_t(first)]));
    const double expected = frame.toWindow((between - world.left()) / world.width(), 0.5).x();
    QVERIFY2(readout > 0 && colour > 0 && std::fabs(readout - expected) <= 1.0 && std::fabs(colour - readout) <= 1.0,
             qPrintable(QString("step at %1 px: read-out %2 px, colour %3 px").arg(expected).arg(readout).arg(colour)));

    const Dataset &dataset = *shown.lastDataset();
    const GridGeometry &grid = *dataset.getGrid();
    const DataChannel &data = *dataset.getChannel(3);
    const int j = nodes.height() / 2;
    // The pixel a node lies in, or on the field's far edges the one inside it.
    const QPointF farCorner(std::max(frame.toWindow(0.0, 0.0).x(), frame.toWindow(1.0, 1.0).x()),
                            std::max(frame.toWindow(0.0, 0.0).y(), frame.toWindow(1.0, 1.0).y()));
    for (int i = 0; i < nodes.width(); ++i) {
        const Vector3 node = grid.normalisePosition(grid.getPosition(grid.getIndex(i, j)));
        const QPointF at = frame.toWindow(node.x, 1.0 - node.y);
        const int x = std::min(int(std::ceil(farCorner.x())) - 1, int(std::floor(at.x())));
        const int y = std::min(int(std::ceil(farCorner.y())) - 1, int(std::floor(at.y())));
        const float value = data.normalise(data.getValue(grid.getIndex(i, j)));
        const QColor shownColour = frame.pixel(x, y);
        QVERIFY2(coloursClose(shownColour, rampColour(value), 6),
                 qPrintable(QString("node %1: value %2, shown %3").arg(i).arg(value).arg(shownColour.name())));
    }
}

void FramingTest::wheelKeepsPointUnderPointer()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(boxFiles(160, 85, -4, 12, -4.25, 4.25)));
    const QList<QPoint> pointers{ {100, 300}, {500, 200}, {320, 450} };
    for (const QPoint &pointer : pointers) {
        for (int angle : {120, -120, -120, -120}) {
            const QPointF before = positionIn(view.probeText(pointer));
            turnWheelAt(view, pointer, angle);
            const QPointF after = positionIn(view.probeText(pointer));
            QVERIFY2(QLineF(before, after).length() < 1e-3,
                     qPrintable(QString("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        }
    }
    QVERIFY(view.getZoom() < 1.0f);
    QTest::keyClick(&view, Qt::Key_F);
    QCOMPARE(view.getZoom(), 1.0f);
}

void FramingTest::panMovesPictureByDrag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("middle") << int(Qt::MiddleButton) << int(Qt::NoModifier);
    QTest::newRow("right") << int(Qt::RightButton) << int(Qt::NoModifier);
    QTest::newRow("ctrl + left") << int(Qt::LeftButton) << int(Qt::ControlModifier);
}

void FramingTest::panMovesPictureByDrag()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    ShownView shown;
    FlowWidget &view = shown.view();
    DatasetFiles files = boxFiles(40, 40, 0, 1, 0, 1);
    files.record = [](int i, int j) { return std::vector<float>{1.0f, 0.0f, 0.0f, float((i * 7 + j * 3) % 11)}; };
    QVERIFY(shown.load(files));
    shown.uploadRampTable();
    view.setGlyphActive(0);
    view.setCurrentChannelTexture(1);
    turnWheelSteps(view, -4);     // magnified, so that the picture fills the view after the pan
    const Frame before = shown.render();
    const QPoint travel(37, -23);
    drag(view, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), QPoint(300, 300), QPoint(300, 300) + travel);
    const Frame after = shown.render();
    QVERIFY(view.seededStreamlines().eulerPoints().isEmpty());     // a drag is not a click
    int compared = 0;
    int differing = 0;
    for (int y = 100; y < 540; y += 7)
        for (int x = 100; x < 540; x += 7) {
            // Frames run bottom-up: a travel down the window is a step down in GL rows.
            ++compared;
            if (!coloursClose(before.pixel(x, y), after.pixel(x + travel.x(), y - travel.y()), 3))
                ++differing;
        }
    QVERIFY2(differing * 50 < compared, qPrintable(QString("%1 of %2").arg(differing).arg(compared)));
}

void FramingTest::clickReadoutAndLineAgree_data()
{
    QTest::addColumn<bool>("axes");
    QTest::newRow("plain") << false;
    QTest::newRow("axes and their margins") << true;
}

// After zoom about a pointer, a pan, a mirror and a resize, a click seeds its
// line where the read-out there reports, and the line is drawn there.
void FramingTest::clickReadoutAndLineAgree()
{
    QFETCH(bool, axes);
    ShownView shown;
    FlowWidget &view = shown.view();
    view.setAxesVisible(axes);
    DatasetFiles files = boxFiles(80, 96, 0, 1, 0, 1, true);
    files.record = [](int, int) { return std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}; };
    QVERIFY(shown.load(files));
    view.setGlyphActive(0);
    view.setDataChannelActive(0);
    turnWheelAt(view, QPoint(200, 150), -120);
    turnWheelAt(view, QPoint(200, 150), -120);
    drag(view, Qt::MiddleButton, Qt::NoModifier, QPoint(300, 300), QPoint(260, 330));
    QTest::keyClick(&view, Qt::Key_X);
    view.resize(700, 520);
    shown.render();
    const QPoint pixel(333, 222);
    const QPointF reported = positionIn(view.probeText(pixel));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, pixel);
    // A horizontal flow: the line runs along the row of the node found at
    // the click, within a row spacing (1 / 95) of the point reported.
    const QVector<Vector3> &points = view.seededStreamlines().eulerPoints();
    QVERIFY(points.size() > 10);
    double left = 2.0;
    double right = -1.0;
    for (const Vector3 &point : points) {
        const QPointF world = view.getFraming().viewToWorld(QPointF(point.x, point.y));
        QVERIFY2(qAbs(world.y() - reported.y()) <= 1.0 / 95.0,
                 qPrintable(QString("%1 vs %2").arg(world.y()).arg(reported.y())));
        left = std::min(left, world.x());
        right = std::max(right, world.x());
    }
    QVERIFY(left < reported.x() && reported.x() < right);
    // Drawn in green across the clicked pixel's column, near its row.
    const Frame frame = shown.render();
    bool green = false;
    for (int dy = -8; dy <= 8; ++dy) {
        const QColor colour = frame.pixel(pixel.x(), frame.height - 1 - pixel.y() + dy);
        green = green || (colour.green() > 200 && colour.red() < 60);
    }
    QVERIFY(green);
}

void FramingTest::axesTicksWhereReadoutReportsThem()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    DatasetFiles files = boxFiles(160, 85, -4, 12, -4.25, 4.25);
    files.record = [](int, int) { return std::vector<float>{1.0f, 0.0f, 0.0f, 0.5f}; };
    QVERIFY(shown.load(files));
    shown.uploadRampTable();
    view.setGlyphActive(0);
    view.setCurrentChannelTexture(1);
    const Frame plain = shown.render();
    view.setAxesVisible(true);
    const Frame withAxes = shown.render();
    const AxesLayout axes(view.getFraming(), view.font());
    QVERIFY(axes.xTicks().size() >= 3 && axes.yTicks().size() >= 3);
    // The field keeps out of the margins: the frame lies within the window
    // less room for the labels, and nothing of the field is drawn beside it.
    const QRectF frame = axes.frame();
    QVERIFY2(frame.left() > 10 && frame.bottom() < 640 - 10 && frame.right() < 640, qPrintable(QString("%1 %2 %3 %4").arg(frame.left()).arg(frame.top()).arg(frame.right()).arg(frame.bottom())));
    const QColor fieldColour = plain.pixel(320, 320);
    auto drawnBesideFrame = [&](const Frame &frameShown, const QRectF &frameRect) {
        int beside = 0;
        for (int y = 0; y < 640; y += 3)
            for (int x = 0; x < 640; x += 3)
                if (!frameRect.adjusted(-2, -2, 2, 2).contains(QPointF(x + 0.5, y + 0.5))
                    && coloursClose(frameShown.pixel(x, frameShown.height - 1 - y), fieldColour, 4))
                    ++beside;
        return beside;
    };
    QCOMPARE(drawnBesideFrame(withAxes, frame), 0);
    // Labels, white, left of the frame and below it.
    bool leftLabel = false;
    bool lowerLabel = false;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < int(frame.left()) - 3; ++x)
            leftLabel = leftLabel || withAxes.lit(x, y);
    for (int y = 0; y < 640 - int(frame.bottom()) - 8; ++y)
        for (int x = 0; x < 640; ++x)
            lowerLabel = lowerLabel || withAxes.lit(x, y);
    QVERIFY(leftLabel && lowerLabel);
    // A click on the labels seeds nothing.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(int(frame.left()) - 8, 320));
    QVERIFY(view.seededStreamlines().eulerPoints().isEmpty());
    for (const AxesLayout::Tick &tick : axes.xTicks()) {
        const QPoint pixel(int(std::floor(tick.window.x())), int(std::floor(tick.window.y())) - 1);
        const QPointF reported = positionIn(view.probeText(pixel));
        QVERIFY2(qAbs(reported.x() - tick.value) <= 16.0 / 640.0,
                 qPrintable(QString("%1 at %2").arg(tick.value).arg(reported.x())));
        // The tick mark is drawn there, below the field, in white (those on
        // the window's edges are half outside).
        if (pixel.x() < 2 || pixel.x() > withAxes.width - 3)
            continue;
        const int below = withAxes.height - 1 - int(tick.window.y()) - 3;
        auto white = [](const QColor &c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
        QVERIFY(white(withAxes.pixel(pixel.x() - 1, below)) || white(withAxes.pixel(pixel.x(), below))
                || white(withAxes.pixel(pixel.x() + 1, below)));
        QVERIFY(!white(plain.pixel(pixel.x(), below)));
    }
    for (const AxesLayout::Tick &tick : axes.yTicks()) {
        const QPoint pixel(int(std::floor(tick.window.x())) + 1, int(std::floor(tick.window.y())));
        const QPointF reported = positionIn(view.probeText(pixel));
        QVERIFY2(qAbs(reported.y() - tick.value) <= 16.0 / 640.0,
                 qPrintable(QString("%1 at %2").arg(tick.value).arg(reported.y())));
    }
    // Magnified, the field fills the frame and stays inside it.
    turnWheelSteps(view, -9);
    const Frame magnified = shown.render();
    const QRectF magnifiedFrame = AxesLayout(view.getFraming(), view.font()).frame();
    QCOMPARE(magnifiedFrame, view.getFraming().plotArea());
    QCOMPARE(drawnBesideFrame(magnified, magnifiedFrame), 0);
    QVERIFY(coloursClose(magnified.pixel(int(magnifiedFrame.left()) + 3,
                                         magnified.height - 1 - int(magnifiedFrame.bottom()) + 3), fieldColour, 4));
    // Without the axes the picture is exactly the one before them.
    QTest::keyClick(&view, Qt::Key_F);
    view.setAxesVisible(false);
    QVERIFY(shown.render().rgba == plain.rgba);
}

int runFramingTests(int argc, char **argv)
{
    FramingTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "FramingTest.moc"
