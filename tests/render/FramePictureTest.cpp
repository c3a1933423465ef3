// Frames that must show what the view computed, on fields of realistic size
// and shape: every placed streamline, arrows along the flow on grids of any
// aspect ratio, and the same picture whichever order a grid file stores its
// nodes in.
#include "SelectedTests.h"
#include "RenderFixtures.h"

#include <QTest>
#include <cmath>
#include <set>
#include <utility>

#include "view/LineStrips.h"

Q_DECLARE_METATYPE(DatasetFiles)

namespace {

const double pi = 3.14159265358979323846;

// Maps view coordinates to window pixels (y from the bottom) through the
// matrices and viewport the view's frames use.
class ViewToWindow
{
public:
    explicit ViewToWindow(FlowWidget &view)
    {
        view.makeCurrent();
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }

    QPointF operator()(double x, double y) const
    {
        double eye[4];
        double clip[4];
        transform(modelView, x, y, 0.0, 1.0, eye);
        transform(projection, eye[0], eye[1], eye[2], eye[3], clip);
        return QPointF(viewport[0] + (clip[0] / clip[3] + 1.0) * 0.5 * viewport[2],
                       viewport[1] + (clip[1] / clip[3] + 1.0) * 0.5 * viewport[3]);
    }

private:
    static void transform(const double *m, double x, double y, double z, double w, double *out)
    {
        for (int row = 0; row < 4; ++row)
            out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    }

    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
};

// Two counter-rotating gyres on [0, 2] x [0, 1], uniformly spaced nodes.
DatasetFiles doubleGyreFiles(int dimX, int dimY)
{
    DatasetFiles files = DatasetFiles::uniform(dimX, dimY);
    for (int i = 0; i < dimX; ++i)
        files.xs[size_t(i)] = 2.0f * float(i) / float(dimX - 1);
    for (int j = 0; j < dimY; ++j)
        files.ys[size_t(j)] = float(j) / float(dimY - 1);
    const std::vector<float> xs = files.xs;
    const std::vector<float> ys = files.ys;
    files.record = [xs, ys](int i, int j) {
        const double x = xs[size_t(i)];
        const double y = ys[size_t(j)];
        return std::vector<float>{float(-pi * std::sin(pi * x) * std::cos(pi * y)),
                                  float(pi * std::cos(pi * x) * std::sin(pi * y)), 0.0f};
    };
    return files;
}

// A wake-like field 160 nodes wide and 85 high (spacing 0.1) with one scalar
// channel: a mean flow along x with vortices that alternate across the centre line.
DatasetFiles wakeFiles(bool yFastest)
{
    DatasetFiles files = DatasetFiles::uniform(160, 85, 0.1f);
    files.yFastest = yFastest;
    files.scalarChannels = 1;
    files.record = [](int i, int j) {
        const double x = 0.1 * i;
        const double y = 0.1 * j - 4.2;
        const double envelope = std::exp(-y * y / 4.0);
        const double u = 1.0 + 0.8 * envelope * std::cos(1.3 * x) * (y > 0 ? 1.0 : -1.0);
        const double v = 0.9 * envelope * std::sin(1.3 * x - 0.5);
        const double vorticity = std::sin(1.3 * x) * envelope + 0.1 * y;
        return std::vector<float>{float(u), float(v), 0.0f, float(vorticity)};
    };
    return files;
}

// The 32 x 32 pixel blocks of the frame that a line passes through, each
// crossed at least margin pixels inside its borders (a line that only grazes
// a block may have its pixels in the neighbour).
std::set<std::pair<int, int>> crossedBlocks(const Frame &frame, const QVector<QPointF> &windowPoints)
{
    const int block = 32;
    const double margin = 3.0;
    std::set<std::pair<int, int>> blocks;
    for (int k = 1; k < windowPoints.size(); ++k) {
        const QPointF from = windowPoints[k - 1];
        const QPointF to = windowPoints[k];
        const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
        const int steps = std::max(1, int(std::ceil(length * 4.0)));
        for (int s = 0; s <= steps; ++s) {
            const QPointF p = from + (to - from) * (double(s) / steps);
            if (p.x() < 0.0 || p.y() < 0.0 || p.x() >= frame.width || p.y() >= frame.height)
                continue;
            const int bx = int(p.x()) / block;
            const int by = int(p.y()) / block;
            const double inX = p.x() - bx * block;
            const double inY = p.y() - by * block;
            if (inX >= margin && inX <= block - margin && inY >= margin && inY <= block - margin)
                blocks.insert({bx, by});
        }
    }
    return blocks;
}

bool blockHasLitPixel(const Frame &frame, std::pair<int, int> block)
{
    for (int y = block.second * 32; y < (block.second + 1) * 32; ++y) {
        for (int x = block.first * 32; x < (block.first + 1) * 32; ++x) {
            if (frame.lit(x, y))
                return true;
        }
    }
    return false;
}

int litPixels(const Frame &frame)
{
    int count = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (frame.lit(x, y))
                ++count;
        }
    }
    return count;
}

// The blocks that lines with two or more points cross but that hold no lit pixel.
int unlitCrossedBlocks(const Frame &frame, const QList<QVector<QPointF>> &windowLines, int &crossed)
{
    std::set<std::pair<int, int>> blocks;
    for (const QVector<QPointF> &line : windowLines) {
        if (line.size() >= 2) {
            const std::set<std::pair<int, int>> lineBlocks = crossedBlocks(frame, line);
            blocks.insert(lineBlocks.begin(), lineBlocks.end());
        }
    }
    crossed = int(blocks.size());
    int unlit = 0;
    for (const auto &block : blocks) {
        if (!blockHasLitPixel(frame, block))
            ++unlit;
    }
    return unlit;
}

// Axis angle in degrees (window x right, y up) of the glyph drawn around
// centre: the principal axis of its lit pixels, turned towards the arrow head,
// the end where the pixels spread widest across the axis.
double arrowAngle(const Frame &frame, QPointF centre, double radius)
{
    double sumX = 0.0, sumY = 0.0, count = 0.0;
    QVector<QPointF> pixels;
    for (int y = int(centre.y() - radius); y <= int(centre.y() + radius); ++y) {
        for (int x = int(centre.x() - radius); x <= int(centre.x() + radius); ++x) {
            const QPointF p(x + 0.5, y + 0.5);
            if (std::hypot(p.x() - centre.x(), p.y() - centre.y()) <= radius && frame.lit(x, y)) {
                pixels.append(p);
                sumX += p.x();
                sumY += p.y();
                count += 1.0;
            }
        }
    }
    if (count < 10.0)
        return std::nan("");
    const QPointF mean(sumX / count, sumY / count);
    double xx = 0.0, yy = 0.0, xy = 0.0;
    for (const QPointF &p : pixels) {
        const QPointF d = p - mean;
        xx += d.x() * d.x();
        yy += d.y() * d.y();
        xy += d.x() * d.y();
    }
    const double axis = 0.5 * std::atan2(2.0 * xy, xx - yy);
    const QPointF along(std::cos(axis), std::sin(axis));
    double spread = 0.0;
    for (const QPointF &p : pixels) {
        const QPointF d = p - mean;
        const double t = d.x() * along.x() + d.y() * along.y();
        const double across = -d.x() * along.y() + d.y() * along.x();
        spread += (t > 0.0 ? 1.0 : -1.0) * across * across;
    }
    return (spread >= 0.0 ? axis : axis + pi) * 180.0 / pi;
}

// a - b folded into (-180, 180].
double angleBetween(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d <= -180.0)
        d += 360.0;
    return d;
}

// The window points of evenly spaced lines (texel units) of a view.
QList<QVector<QPointF>> linesInWindow(FlowWidget &view, const QList<QVector<QPointF>> &lines)
{
    const ViewToWindow toWindow(view);
    const double width = view.getFieldWidth();
    const double height = view.getFieldHeight();
    QList<QVector<QPointF>> windowLines;
    for (const QVector<QPointF> &line : lines) {
        QVector<QPointF> points;
        for (const QPointF &p : line)
            points.append(toWindow(p.x() / width, p.y() / height));
        windowLines.append(points);
    }
    return windowLines;
}

QVector<double> projectionMatrix(FlowWidget &view)
{
    view.makeCurrent();
    QVector<double> matrix(16);
    glGetDoublev(GL_PROJECTION_MATRIX, matrix.data());
    return matrix;
}

int differingPixels(const Frame &a, const Frame &b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int count = 0;
    for (size_t p = 0; p + 3 < a.rgba.size(); p += 4) {
        if (!std::equal(a.rgba.begin() + long(p), a.rgba.begin() + long(p) + 3, b.rgba.begin() + long(p)))
            ++count;
    }
    return count;
}

} // namespace

class FramePictureTest : public QObject
{
    Q_OBJECT

private slots:
    void everyPlacedStreamlineIsDrawn_data();
    void everyPlacedStreamlineIsDrawn();
    void seededFamiliesSkipLinesOfFewerThanTwoPoints();
    void arrowsPointAlongFlowOnAnyGrid_data();
    void arrowsPointAlongFlowOnAnyGrid();
    void storageOrderLeavesPictureUnchanged();
    void edgesShowTheirOwnValues_data();
    void edgesShowTheirOwnValues();
};

void FramePictureTest::everyPlacedStreamlineIsDrawn_data()
{
    QTest::addColumn<DatasetFiles>("files");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("firstSeed");

    QTest::newRow("double gyre 256 x 256, Euler") << doubleGyreFiles(256, 256) << int(Euler) << QPointF(77.0, 181.0);
    QTest::newRow("double gyre 384 x 192, RK2") << doubleGyreFiles(384, 192) << int(RK2) << QPointF(201.0, 60.0);
}

void FramePictureTest::everyPlacedStreamlineIsDrawn()
{
    QFETCH(DatasetFiles, files);
    QFETCH(int, mode);
    QFETCH(QPointF, firstSeed);

    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(files));
    view.setDataChannelActive(0);
    view.setGlyphActive(0);
    if (mode == Euler)
        view.setEulerRendering();
    else
        view.setRK2Rendering();
    QVERIFY(view.placeEvenStreamlines(firstSeed) >= 0);
    const EvenStreamlines &even = view.evenStreamlines();

    // A field that shows the fault: many lines, and hundreds of rejected
    // candidates that leave empty entries between them.
    int drawable = 0;
    int rejected = 0;
    for (const QVector<QPointF> &line : even.lines()) {
        drawable += line.size() >= 2 ? 1 : 0;
        rejected += line.isEmpty() ? 1 : 0;
    }
    QVERIFY2(drawable >= 30 && rejected >= 200, qPrintable(QString("%1 lines, %2 rejected").arg(drawable).arg(rejected)));

    const Frame frame = shown.render();
    int crossed = 0;
    const int unlit = unlitCrossedBlocks(frame, linesInWindow(view, even.lines()), crossed);
    qInfo("%d lines placed of %d candidates: %d lit pixels, %d of %d crossed blocks without line pixels",
          drawable, even.lines().size(), litPixels(frame), unlit, crossed);
    QVERIFY(crossed >= 100);
    QCOMPARE(unlit, 0);
}

void FramePictureTest::seededFamiliesSkipLinesOfFewerThanTwoPoints()
{
    // Lines of one point and empty lines between 60 horizontal lines, and an
    // empty line at the end.
    QVector<Vector3> points;
    QVector<int> starts{0};
    QVector<double> heights;
    for (int k = 0; k < 60; ++k) {
        points.append(Vector3(0.3f, 0.5f, 0.0f));
        starts.append(points.size());
        starts.append(points.size());
        const float y = 0.1f + 0.8f * float(k) / 59.0f + 0.0004f;
        heights.append(y);
        for (int s = 0; s < 5; ++s)
            points.append(Vector3(0.1f + 0.2f * float(s), y, 0.0f));
        starts.append(points.size());
    }
    starts.append(points.size());

    LineStrips strips;
    strips.build(points, starts);
    QCOMPARE(strips.stripCount(), 60);
    for (int strip = 0; strip < strips.stripCount(); ++strip)
        QCOMPARE(strips.stripCounts()[strip], 5);

    // On screen every line of the family appears along its whole length.
    ShownView shown;
    shown.view().makeCurrent();
    glClear(GL_COLOR_BUFFER_BIT);
    strips.draw(1.0f, 1.0f, 1.0f);
    const Frame frame = shown.readBack();
    for (double y : heights) {
        for (double x : {0.15, 0.5, 0.85}) {
            const int px = int(x * frame.width);
            const int py = int(y * frame.height);
            QVERIFY2(frame.lit(px, py) || frame.lit(px, py - 1) || frame.lit(px, py + 1),
                     qPrintable(QString("line at %1 missing at x %2").arg(y).arg(x)));
        }
    }

    // Nothing but lines of fewer than two points: nothing drawn, no state touched.
    LineStrips degenerate;
    degenerate.build(QVector<Vector3>{Vector3(0.5f, 0.5f, 0.0f)}, QVector<int>{0, 1, 1});
    QVERIFY(degenerate.isEmpty());
    glClear(GL_COLOR_BUFFER_BIT);
    degenerate.draw(1.0f, 1.0f, 1.0f);
    QCOMPARE(litPixels(shown.readBack()), 0);
}

void FramePictureTest::arrowsPointAlongFlowOnAnyGrid_data()
{
    QTest::addColumn<int>("dimX");
    QTest::addColumn<int>("dimY");
    QTest::addColumn<QPointF>("flow");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("yFastest");
    QTest::addColumn<QSize>("window");

    const QSize square(640, 640);
    QTest::newRow("square 32 x 32, (1, 1)") << 32 << 32 << QPointF(1, 1) << "" << false << square;
    QTest::newRow("wide 64 x 32, (1, 1)") << 64 << 32 << QPointF(1, 1) << "" << false << square;
    QTest::newRow("tall 32 x 64, (1, 1)") << 32 << 64 << QPointF(1, 1) << "" << false << square;
    QTest::newRow("wide 64 x 32, (1, -2)") << 64 << 32 << QPointF(1, -2) << "" << false << square;
    QTest::newRow("tall 32 x 64, (-3, 1)") << 32 << 64 << QPointF(-3, 1) << "" << false << square;
    QTest::newRow("wide 64 x 32, (1, 1), mirrored x") << 64 << 32 << QPointF(1, 1) << "x" << false << square;
    QTest::newRow("tall 32 x 64, (1, -2), mirrored y") << 32 << 64 << QPointF(1, -2) << "y" << false << square;
    QTest::newRow("wide 64 x 32 stored y fastest, (1, 1)") << 64 << 32 << QPointF(1, 1) << "" << true << square;
    // The projection ignores the window's shape: the picture stretches with
    // the window, and the arrows must turn as the flow does.
    QTest::newRow("square 32 x 32 in a wide window, (1, 1)") << 32 << 32 << QPointF(1, 1) << "" << false
                                                             << QSize(640, 320);
}

void FramePictureTest::arrowsPointAlongFlowOnAnyGrid()
{
    QFETCH(int, dimX);
    QFETCH(int, dimY);
    QFETCH(QPointF, flow);
    QFETCH(QString, keys);
    QFETCH(bool, yFastest);
    QFETCH(QSize, window);

    // Uniformly spaced nodes, one world unit apart.
    DatasetFiles files = DatasetFiles::uniform(dimX, dimY);
    files.yFastest = yFastest;
    files.record = [flow](int, int) { return std::vector<float>{float(flow.x()), float(flow.y()), 0.0f}; };
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(files));
    view.resize(window);
    QTRY_COMPARE(view.size(), window);
    for (const QChar key : keys)
        QTest::keyClick(&view, key == 'x' ? Qt::Key_X : Qt::Key_Y);
    const int glyphSize = 48;
    view.setDataChannelActive(0);
    view.setGlyphSpacing(350);
    view.setGlyphSize(glyphSize);
    const Frame frame = shown.render();

    // The flow as the picture shows it: a short step from the glyph's centre
    // along the velocity, mapped from world to view to window.
    const ViewToWindow toWindow(view);
    const double lattice = 0.525;
    const QPointF centre = toWindow(lattice, lattice);
    const double worldX = lattice * (dimX - 1);
    const double worldY = (1.0 - lattice) * (dimY - 1);
    const double step = 0.01;
    const QPointF ahead = toWindow((worldX + step * flow.x()) / (dimX - 1),
                                   1.0 - (worldY + step * flow.y()) / (dimY - 1));
    const double expected = std::atan2(ahead.y() - centre.y(), ahead.x() - centre.x()) * 180.0 / pi;
    const double measured = angleBetween(arrowAngle(frame, centre, glyphSize / 2.0 + 2.0), 0.0);
    qInfo("arrow at %.1f degrees, flow at %.1f degrees (window, y up)", measured, expected);
    QVERIFY2(std::fabs(angleBetween(measured, expected)) <= 3.0,
             qPrintable(QString("arrow at %1, flow at %2 degrees").arg(measured).arg(expected)));
}

void FramePictureTest::storageOrderLeavesPictureUnchanged()
{
    ShownView shown;
    FlowWidget &view = shown.view();
    shown.uploadRampTable();
    view.setCurrentChannelTexture(1);
    view.setGlyphSpacing(60);
    view.setGlyphSize(20);
    view.setGlyphAlpha(70);

    struct Picture
    {
        int width, height;
        std::vector<float> vectorTexels;
        std::vector<float> dataTexels;
        QVector<double> projection;
        QList<QVector<QPointF>> lines;
        Frame frame;
    };
    auto picture = [&](bool yFastest) {
        Picture result;
        [&] { QVERIFY(shown.load(wakeFiles(yFastest))); }();
        view.setCurrentChannelTexture(1);
        result.width = view.getFieldWidth();
        result.height = view.getFieldHeight();
        const size_t texels = size_t(result.width) * size_t(result.height);
        result.vectorTexels.assign(view.getVectorTexels(), view.getVectorTexels() + texels * 3);
        result.dataTexels.assign(view.getDataTexels()[1], view.getDataTexels()[1] + texels);
        result.projection = projectionMatrix(view);
        view.setRK2Rendering();
        view.placeEvenStreamlines(QPointF(80.5, 40.5));
        result.lines = view.evenStreamlines().lines();
        result.frame = shown.render();
        return result;
    };
    const Picture xFastest = picture(false);
    QVERIFY(!QTest::currentTestFailed());
    const Picture yFastest = picture(true);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(shown.lastDataset()->getGrid()->isFlipped());

    const int differing = differingPixels(xFastest.frame, yFastest.frame);
    qInfo("x fastest: %d x %d texels; y fastest: %d x %d texels; %d of %d pixels differ",
          xFastest.width, xFastest.height, yFastest.width, yFastest.height, differing,
          xFastest.frame.width * xFastest.frame.height);
    // One texel column per node along x, one row per node along y.
    QCOMPARE(xFastest.width, 160);
    QCOMPARE(xFastest.height, 85);
    QCOMPARE(yFastest.width, 160);
    QCOMPARE(yFastest.height, 85);
    QCOMPARE(yFastest.projection, xFastest.projection);
    QVERIFY(yFastest.vectorTexels == xFastest.vectorTexels);
    QVERIFY(yFastest.dataTexels == xFastest.dataTexels);
    QVERIFY(xFastest.lines.size() > 100);
    QVERIFY(yFastest.lines == xFastest.lines);
    QCOMPARE(differing, 0);
}

int runFramePictureTests(int argc, char **argv)
{
    FramePictureTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "FramePictureTest.moc"

void FramePictureTest::edgesShowTheirOwnValues_data()
{
    QTest::addColumn<bool>("alongX");   // the step runs across x (left and right halves) or across y
    QTest::newRow("left and right") << true;
    QTest::newRow("bottom and top") << false;
}

// Data 1 is 0 on one half of the field and 1 on the other. The outermost
// pixels of each side show that side's own value, not a blend with the
// opposite edge's texels.
void FramePictureTest::edgesShowTheirOwnValues()
{
    QFETCH(bool, alongX);
    DatasetFiles files = DatasetFiles::uniform(8, 8);
    files.scalarChannels = 1;
    files.record = [alongX](int i, int j) {
        const int along = alongX ? i : j;
        return std::vector<float>{0.0f, 0.0f, 0.0f, along < 4 ? 0.0f : 1.0f};
    };
    ShownView shown;
    FlowWidget &view = shown.view();
    QVERIFY(shown.load(files));
    shown.uploadRampTable();
    view.setGlyphActive(0);
    view.setCurrentChannelTexture(1);
    const Frame frame = shown.render();
    // Red is the normalised value; sample along the middle of each edge.
    for (int offset : {1, 4, 8}) {
        const int near = (alongX ? frame.atView(offset / 640.0, 0.5) : frame.atView(0.5, offset / 640.0)).red();
        const int far = (alongX ? frame.atView(1.0 - offset / 640.0, 0.5)
                                : frame.atView(0.5, 1.0 - offset / 640.0)).red();
        const QString seen = QString("%1 pixels in: %2 and %3").arg(offset).arg(near).arg(far);
        QVERIFY2(std::min(near, far) <= 3 && std::max(near, far) >= 252, qPrintable(seen));
    }
}
