/*
 * Shows a HoverPoints editor on a black framed panel and turns its points into a colour table.
 * Points, colours and pins live in the editor; the methods here work out a new set and hand it
 * back. The order matters: replacing the points clears the pins, so pins are set next, and
 * publishPoints comes last, its signal going out again as colorsChanged. A change does not touch
 * colorTable, which is refilled when sampleColorTable is called.
 */
#include "transfer/TransferFuncWidget.h"

#include "transfer/ColourMaps.h"
#include "transfer/HoverPoints.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QColor kFrameColor(146, 146, 146, 255);

// Truncates toward zero. The limit keeps the conversion defined for any real
// value; control points lie in 0..kWidth, far inside it.
int truncatedColumn(qreal x)
{
    const qreal limit = 1 << 20;
    if (std::isnan(x))
        return 0;
    return static_cast<int>(std::max(-limit, std::min(limit, x)));
}

// The height (pixels, the editor's y) of the line through points, ordered
// by x, at x; the end heights beyond the ends.
qreal profileHeightAt(const QPolygonF &points, qreal x)
{
    if (points.isEmpty())
        return 0;
    if (x <= points.first().x())
        return points.first().y();
    for (int i = 1; i < points.size(); ++i) {
        const QPointF &a = points[i - 1];
        const QPointF &b = points[i];
        // On a ramp from (0, 100) to (512, 0), x = 128 gives 100 + 0.25 * (0 - 100) = 75, an
        // opacity of 0.25. Where points share an x, the first of them gives the height there.
        if (x <= b.x())
            return b.x() > a.x() ? a.y() + (x - a.x()) / (b.x() - a.x()) * (b.y() - a.y()) : b.y();
    }
    return points.last().y();
}

} // namespace

TransferFuncWidget::TransferFuncWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);   // hovering reports the value under the pointer

    editor = new HoverPoints(this, HoverPoints::CircleMarker);
    // The widget has no fixed size yet, so these may be clamped; the reset replaces them.
    editor->replacePoints(defaultPoints(sizeHint()));
    pinDefaultEnds();
    editor->setPointOrder(HoverPoints::OrderByX);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(editor, &HoverPoints::pointsChanged, this, &TransferFuncWidget::colorsChanged);
    setFixedHeight(kHeight);
    setFixedWidth(kWidth);
    std::fill(std::begin(colorTable), std::end(colorTable), 0.0f);

    // Points set before this fires are overwritten by the reset. With this widget as its context,
    // the call is dropped if the widget is deleted first.
    QTimer::singleShot(kDefaultDelayMs, this, &TransferFuncWidget::setDefault);
}

QSize TransferFuncWidget::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

QPolygonF TransferFuncWidget::controlPoints() const
{
    return editor->pointList();
}

QPolygonF TransferFuncWidget::defaultPoints(const QSize &size) const
{
    return QPolygonF() << QPointF(0, size.height()) << QPointF(size.width(), 0);
}

void TransferFuncWidget::pinDefaultEnds()
{
    // Indices 0 and 1 rely on the left-to-right order of defaultPoints.
    editor->setPointPins(0, HoverPoints::PinLeft);
    editor->setPointPins(1, HoverPoints::PinRight);
}

double TransferFuncWidget::inputAt(double x)
{
    // Dividing by 511 puts the last table entry at exactly 1; the right edge, x = 512, would give
    // about 1.002 and is clamped.
    return std::max(0.0, std::min(1.0, x / (kWidth - 1)));
}

double TransferFuncWidget::opacityAt(double y)
{
    return std::max(0.0, std::min(1.0, 1.0 - y / kHeight));
}

void TransferFuncWidget::mouseMoveEvent(QMouseEvent *event)
{
    emit pointerMoved(QPointF(event->pos()));
    QWidget::mouseMoveEvent(event);
}

void TransferFuncWidget::leaveEvent(QEvent *event)
{
    emit pointerLeft();
    QWidget::leaveEvent(event);
}

void TransferFuncWidget::setDefault()
{
    editor->replacePoints(defaultPoints(size()));
    pinDefaultEnds();
    editor->publishPoints();
    update();
}

void TransferFuncWidget::applyColourMap(const ColourMapStops &stops, bool opaque)
{
    if (stops.positions.size() < 2)
        return;
    // Because the points themselves are compared, moving, adding or removing one is enough to make
    // the saved profile be ignored. While they match, present is that saved profile, so several
    // opaque maps in a row still keep the one from before the first.
    const bool opaqueMapShown = !opaqueMapPoints.isEmpty() && controlPoints() == opaqueMapPoints;
    const QPolygonF present = opaqueMapShown ? profileBeforeOpaqueMap : controlPoints();
    QVector<double> places = stops.positions;
    if (!opaque) {
        for (const QPointF &point : present) {
            const bool inside = point.x() > places.first() && point.x() < places.last();
            const bool apart = std::none_of(places.begin(), places.end(),
                                            [&point](double x) { return std::abs(x - point.x()) < 0.5; });
            if (inside && apart)
                places.append(point.x());
        }
        // Added places were appended after the right-hand stop. Sorting puts that stop last again,
        // where replaceAndPublish sets the right pin.
        std::sort(places.begin(), places.end());
    }
    QPolygonF points;
    QVector<QColor> colors;
    for (double x : places) {
        points << QPointF(x, opaque ? 0.0 : profileHeightAt(present, x));
        colors << stops.colourAt(x);
    }
    replaceAndPublish(points, colors, true);
    if (opaque) {
        profileBeforeOpaqueMap = present;
        // Read back from the editor, which clamps and sorts, so that the next comparison is
        // against the points as it holds them.
        opaqueMapPoints = controlPoints();
    } else {
        opaqueMapPoints.clear();
    }
}

void TransferFuncWidget::makeOpaque()
{
    QPolygonF points = controlPoints();
    for (QPointF &point : points)
        point.setY(0);
    // Copies: the editor clears its own lists before it takes the new ones.
    const QVector<QColor> colors = *editor->colorList();
    // Replacing the points sets every pin to 0; without restoring them the end points would become
    // removable.
    const QVector<unsigned> pins = editor->pointPins();
    editor->replacePointsAndColors(points, colors);
    for (int i = 0; i < pins.size(); ++i)
        editor->setPointPins(i, pins[i]);
    editor->publishPoints();
    update();
}

void TransferFuncWidget::replaceAndPublish(const QPolygonF &points, const QVector<QColor> &colors, bool pinEnds)
{
    editor->replacePointsAndColors(points, colors);
    if (pinEnds) {
        editor->setPointPins(0, HoverPoints::PinLeft);
        editor->setPointPins(points.size() - 1, HoverPoints::PinRight);
    }
    editor->publishPoints();
    update();
}

void TransferFuncWidget::paintEvent(QPaintEvent *)
{
    background = QImage(size(), QImage::Format_ARGB32);
    QPainter backgroundPainter(&background);
    backgroundPainter.fillRect(rect(), QBrush(Qt::black));
    backgroundPainter.end();

    QPainter painter(this);
    painter.drawImage(0, 0, background);
    painter.setPen(kFrameColor);
    // The outline reaches one pixel beyond the given width and height, so without the - 1 its
    // right and bottom sides would fall outside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

const float *TransferFuncWidget::sampleColorTable()
{
    const QPolygonF points = controlPoints();
    const QVector<QColor> &colors = *editor->colorList();
    // With fewer than two points there is no segment, and the table is returned as it was.
    const int count = std::min(points.size(), colors.size());
    for (int i = 0; i + 1 < count; ++i)
        sampleSegment(i, points, colors);
    return colorTable;
}

// Accumulates the increments in single precision from the segment's start, so
// entry j is entry j - 1 plus one increment.
void TransferFuncWidget::sampleSegment(int index, const QPolygonF &points, const QVector<QColor> &colors)
{
    const QColor &c0 = colors.at(index);
    const QColor &c1 = colors.at(index + 1);
    const QPointF p0 = points.at(index);
    const QPointF p1 = points.at(index + 1);
    const int x0 = truncatedColumn(p0.x());
    const int x1 = truncatedColumn(p1.x());
    // Points at 10.2 and 10.9 both truncate to column 10, so their segment fills no entry, and
    // returning early avoids a division by zero below.
    const int d = x1 - x0;
    if (d <= 0)
        return;

    const qreal h = height();
    float r = c0.red() / 255.0f;
    float g = c0.green() / 255.0f;
    float b = c0.blue() / 255.0f;
    float a = float(1.0 - p0.y() / h);
    // For the default ramp d is 512 and each step 1/512: entry 256 gets 0.5 and entry 511 gets
    // 511/512, as the end point's own value is not written by this segment.
    const float dr = (c1.red() / 255.0f - r) / d;
    const float dg = (c1.green() / 255.0f - g) / d;
    const float db = (c1.blue() / 255.0f - b) / d;
    const float da = (float(1.0 - p1.y() / h) - a) / d;

    // Columns outside the table are stepped over but never written.
    const int end = std::min(x1, kWidth);
    for (int j = x0; j < end; ++j) {
        if (j >= 0) {
            float *entry = colorTable + 4 * j;
            entry[0] = r;
            entry[1] = g;
            entry[2] = b;
            entry[3] = a;
        }
        r += dr;
        g += dg;
        b += db;
        a += da;
    }
}
