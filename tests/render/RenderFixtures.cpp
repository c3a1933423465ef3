/*
 * Takes the render tests from a generated grid to measured pixels. Dataset files are written,
 * loaded and shown in a FlowWidget by ShownView, which draws synchronously and returns a Frame
 * holding its own copy of the pixels and of the GL matrices, so earlier frames stay usable after
 * the view changes. Frame's projected lookups send view positions through those matrices to
 * bottom-up window pixels, the row order glReadPixels delivers. The texel helpers read the view's
 * arrays instead of the screen, and the arrow helpers judge direction by counting lit samples
 * across the glyph. A GL context must be current for the upload and read-back steps, so these make
 * it current themselves.
 */
#include "reader/DatasetLoader.h"
#include "RenderFixtures.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>
#include <cmath>

#include "ConsoleCapture.h"

std::unique_ptr<Dataset> loadDataset(const DatasetFiles &files)
{
    // Deleted with its contents on return: the dataset handed back outlives the files it was
    // loaded from.
    QTemporaryDir folder;
    if (!folder.isValid())
        return nullptr;
    const QString gridPath = files.write(folder.filePath(QStringLiteral("field")));
    std::unique_ptr<Dataset> dataset(new Dataset);
    bool loaded = false;
    {
        ConsoleCapture quiet;
        loaded = DatasetLoader::load(*dataset, gridPath.toStdString(), false);
    }
    if (!loaded)
        return nullptr;
    return dataset;
}

DatasetFiles uniformFlowFiles(int dimX, int dimY, float velocityX, float velocityY,
                              int scalarChannels, bool yFastest)
{
    DatasetFiles files = DatasetFiles::uniform(dimX, dimY, 1.0f);
    // Scales node coordinates to the unit interval: with dimX = 5, 0 ... 4 become 0, 0.25 ... 1.
    // Both dimensions must be at least 2, as the divisor is one less.
    for (float &x : files.xs)
        x /= float(dimX - 1);
    for (float &y : files.ys)
        y /= float(dimY - 1);
    files.scalarChannels = scalarChannels;
    files.yFastest = yFastest;
    // Captured by value because the function is stored in files and called after this one has
    // returned. Scalars follow the three velocity components: scalar 1 at node (2, 3) is 1 + 2 + 6
    // = 9.
    files.record = [=](int i, int j) {
        std::vector<float> record{velocityX, velocityY, 0.0f};
        for (int k = 1; k <= scalarChannels; ++k)
            record.push_back(float(k + i + 2 * j));
        return record;
    };
    return files;
}

std::vector<float> rampTransferTable()
{
    std::vector<float> table;
    for (int k = 0; k < 512; ++k) {
        const float value = float(k) / 511.0f;
        table.insert(table.end(), {value, 0.25f, 1.0f - value, 1.0f});
    }
    return table;
}

QColor rampColour(float value)
{
    // Has to change together with rampTransferTable; value must lie in 0 ... 1, the range fromRgbF
    // takes.
    return QColor::fromRgbF(value, 0.25, 1.0 - value);
}

QColor Frame::pixel(int x, int y) const
{
    // Positions outside give transparent black, which lit() counts as dark, so callers may scan
    // past the frame's edge.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return QColor(0, 0, 0, 0);
    const unsigned char *p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return QColor(p[0], p[1], p[2], p[3]);
}

QColor Frame::atView(double x, double y) const
{
    return pixel(int(x * width), int(y * height));
}

bool Frame::lit(int x, int y) const
{
    const QColor colour = pixel(x, y);
    return colour.red() > 128 || colour.green() > 128 || colour.blue() > 128;
}

namespace {

// The clip coordinates of homogeneous point p through the frame's matrices.
void clipCoordinates(const Frame &frame, const double p[4], double clip[4])
{
    double eye[4];
    for (int row = 0; row < 4; ++row) {
        eye[row] = 0.0;
        // GL stores matrices by column, hence the index k * 4 + row; the model-view matrix applies
        // before the projection.
        for (int k = 0; k < 4; ++k)
            eye[row] += frame.modelView[k * 4 + row] * p[k];
    }
    for (int row = 0; row < 4; ++row) {
        clip[row] = 0.0;
        for (int k = 0; k < 4; ++k)
            clip[row] += frame.projection[k * 4 + row] * eye[k];
    }
}

} // namespace

QPointF Frame::toWindow(double x, double y) const
{
    const double point[4] = {x, y, 0.0, 1.0};
    double clip[4];
    clipCoordinates(*this, point, clip);
    // After division by w the visible range is -1 ... 1, so 0 lands in the middle: pixel 320 of
    // 640.
    return QPointF((clip[0] / clip[3] + 1.0) * 0.5 * width, (clip[1] / clip[3] + 1.0) * 0.5 * height);
}

QColor Frame::shownAt(double x, double y) const
{
    const QPointF p = toWindow(x, y);
    // Floor rather than a plain cast: -0.3 must become -1, outside the frame, where a cast would
    // give pixel 0.
    return pixel(int(std::floor(p.x())), int(std::floor(p.y())));
}

bool Frame::showsInside(double x, double y, double margin) const
{
    const QPointF p = toWindow(x, y);
    return p.x() >= margin && p.y() >= margin && p.x() <= width - margin && p.y() <= height - margin;
}

QPointF Frame::onScreen(QPointF viewDirection) const
{
    // With w = 0 the matrices' translation drops out, leaving zoom, mirroring and rotation.
    const double direction[4] = {viewDirection.x(), viewDirection.y(), 0.0, 0.0};
    double clip[4];
    clipCoordinates(*this, direction, clip);
    // Width and height bring in the window's proportions; the common factor of one half vanishes
    // in the normalisation. The direction must not be zero.
    const QPointF screen(clip[0] * width, clip[1] * height);
    return screen / std::hypot(screen.x(), screen.y());
}

bool coloursClose(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

namespace {

// Reaches QGLWidget's protected buffer-swap switch from outside.
struct BufferSwap : QGLWidget
{
    static void keepFramesInBackBuffer(QGLWidget *widget)
    {
        (widget->*(&BufferSwap::setAutoBufferSwap))(false);
    }
};

} // namespace

// Takes ownership of a view passed in, which must therefore come from new.
ShownView::ShownView(FlowWidget *view)
    : widget(view != nullptr ? view : new FlowWidget)
{
    widget->resize(640, 640);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
        qWarning("The view was not exposed.");
    // A swap would leave the back buffer's contents undefined, and readBack() reads exactly that
    // buffer.
    BufferSwap::keepFramesInBackBuffer(widget);
    widget->makeCurrent();
}

ShownView::~ShownView()
{
    // Runs before the datasets member is destroyed, so the widget never outlives the datasets it
    // was given.
    delete widget;
}

bool ShownView::load(const DatasetFiles &files)
{
    std::unique_ptr<Dataset> dataset = loadDataset(files);
    if (!dataset)
        return false;
    {
        ConsoleCapture quiet;
        widget->makeCurrent();
        widget->loadData(dataset.get());
    }
    // Moving the pointer leaves the Dataset at its address, so the one passed to loadData stays
    // valid. Earlier datasets are kept too, until the view goes.
    datasets.push_back(std::move(dataset));
    return true;
}

void ShownView::uploadRampTable()
{
    const std::vector<float> table = rampTransferTable();
    widget->makeCurrent();
    widget->loadTransferTexture(table.data());
}

Frame ShownView::render()
{
    {
        // The frame-rate line is not of interest here.
        ConsoleCapture quiet;
        // Draws at once, unlike update(), so the frame is complete when it is read back.
        widget->updateGL();
    }
    return readBack();
}

Frame ShownView::readBack()
{
    Frame frame;
    widget->makeCurrent();
    frame.width = widget->width();
    frame.height = widget->height();
    frame.rgba.assign(size_t(frame.width) * size_t(frame.height) * 4, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    glGetDoublev(GL_PROJECTION_MATRIX, frame.projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, frame.modelView);
    return frame;
}

float filteredDataTexel(const FlowWidget &view, int entry, double x, double y)
{
    const int width = view.getFieldWidth();
    const int height = view.getFieldHeight();
    const float *texels = view.getDataTexels()[entry];
    // Texel c is drawn at view x = c / (width - 1), the last on the far edge.
    const double u = x * (width - 1);
    const double v = y * (height - 1);
    // Held at width - 2 so that column c + 1 exists. For width 5 and x = 1, u = 4, c = 3 and fu =
    // 1, which gives the last texel. A NaN among the four texels makes the result NaN even at
    // weight 0.
    const int c = std::max(0, std::min(width - 2, int(std::floor(u))));
    const int r = std::max(0, std::min(height - 2, int(std::floor(v))));
    const double fu = u - c;
    const double fv = v - r;
    auto at = [&](int column, int row) { return double(texels[row * width + column]); };
    return float((at(c, r) * (1 - fu) + at(c + 1, r) * fu) * (1 - fv)
                 + (at(c, r + 1) * (1 - fu) + at(c + 1, r + 1) * fu) * fv);
}

QPointF decodedDirection(const FlowWidget &view, double x, double y)
{
    // Not clamped: x and y must lie in 0 ... 1.
    const int column = int(std::lround(x * (view.getFieldWidth() - 1)));
    const int row = int(std::lround(y * (view.getFieldHeight() - 1)));
    const float *texel = view.getVectorTexels() + (size_t(row) * size_t(view.getFieldWidth()) + size_t(column)) * 3;
    const QPointF direction(1.0 - 2.0 * texel[1], 2.0 * texel[0] - 1.0);
    const double length = std::hypot(direction.x(), direction.y());
    return direction / length;
}

int litAcross(const Frame &frame, QPointF point, QPointF direction, double halfLength)
{
    const QPointF across(-direction.y(), direction.x());
    int count = 0;
    // Counts samples one pixel apart, not distinct pixels: halfLength 8 takes 17 samples, and on a
    // slant two may fall on the same pixel.
    for (double t = -halfLength; t <= halfLength; t += 1.0) {
        const QPointF p = point + across * t;
        if (frame.lit(int(std::floor(p.x())), int(std::floor(p.y()))))
            ++count;
    }
    return count;
}

bool arrowPointsAlong(const Frame &frame, QPointF centre, QPointF direction, int glyphSize)
{
    const double offset = 0.25 * glyphSize;
    const double halfLength = 0.4 * glyphSize;
    const int ahead = litAcross(frame, centre + direction * offset, direction, halfLength);
    const int behind = litAcross(frame, centre - direction * offset, direction, halfLength);
    // For glyphSize 20 the two cuts lie 5 pixels from the centre. Something must be lit behind, so
    // an empty area or a lone head does not pass, and the margin of 4 keeps a plain bar from
    // passing.
    return behind > 0 && ahead >= behind + 4;
}

void turnWheel(FlowWidget &view, int angle)
{
    turnWheelAt(view, QPointF(view.width() / 2.0, view.height() / 2.0), angle);
}

void turnWheelAt(FlowWidget &view, const QPointF &position, int angle)
{
    QWheelEvent wheel(position, view.mapToGlobal(position.toPoint()), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered before sendEvent returns, so the event can live on the stack.
    QCoreApplication::sendEvent(&view, &wheel);
}

void turnWheelSteps(FlowWidget &view, int steps)
{
    for (int step = 0; step < std::abs(steps); ++step)
        turnWheel(view, steps > 0 ? 120 : -120);
}

int countMatches(const std::string &text, const QString &pattern)
{
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(QString::fromStdString(text));
    int count = 0;
    for (; it.hasNext(); it.next())
        ++count;
    return count;
}

double channelValueIn(const QString &text, const QString &name)
{
    // The anchor at the end means the channel must come last in the text. "Data 1 = no data" does
    // not match, because of the space in the value, and so yields NaN.
    const QRegularExpression pattern(QRegularExpression::escape(name) + QStringLiteral(" = (\\S+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}
