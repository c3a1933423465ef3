/*
 * Lets the user edit coloured control points directly on top of a host widget, without subclassing
 * it. Events reach the filter before the host: presses, drags and resizes alter three parallel
 * lists (points, colours, pins), and a paint event first runs the host's own painting and then
 * draws links and markers over it. Moves go through the clamp, and publishPoints then sorts, keeps
 * the drag on its point and emits the signal. Bulk replacement only fills the lists, so its caller
 * sets pins next and publishes last.
 */
#include "transfer/HoverPoints.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

HoverPoints::ColorPicker HoverPoints::colorPicker = [](const QColor &initial) {
    return QColorDialog::getColor(initial, nullptr);
};

HoverPoints::HoverPoints(QWidget *widget, MarkerShape shape)
    : QObject(widget)
    , widget(widget)
    , shape(shape)
    , markerPen(QColor(255, 255, 255, 191), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
    , linkPen(QColor(255, 255, 255, 127), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{
    // Lets pointsChanged and the signals relaying it be queued and observed by type.
    qRegisterMetaType<QVector<QColor> *>();
    // The filter sees events before the host's own handlers do, which is what lets a press be
    // consumed and the overlay be added after painting.
    widget->installEventFilter(this);
    // update() is overloaded, so QOverload<> picks the version without arguments; the signal's two
    // arguments are dropped.
    connect(this, &HoverPoints::pointsChanged, widget, QOverload<>::of(&QWidget::update));
}

bool HoverPoints::eventFilter(QObject *object, QEvent *event)
{
    // While disabled, events pass straight to the host, so it paints without markers and no drag
    // can start.
    if (object != widget || !enabled || widgetPaintsItself)
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouseEvent = static_cast<QMouseEvent *>(event);
        return handleMousePress(QPointF(mouseEvent->pos()), mouseEvent->button());
    }
    case QEvent::MouseButtonRelease:
        dragIndex = -1;
        return false;
    case QEvent::MouseButtonDblClick:
        handleDoubleClick();
        return false;
    case QEvent::MouseMove:
        // The false below lets the host's own mouseMoveEvent run during a drag too;
        // TransferFuncWidget reports the pointer position from there.
        if (dragIndex >= 0)
            movePointTo(dragIndex, QPointF(static_cast<QMouseEvent *>(event)->pos()), true);
        return false;
    case QEvent::Paint:
        // The widget's own painting goes underneath the overlay; the flag keeps
        // this filter from catching the nested delivery again.
        widgetPaintsItself = true;
        QCoreApplication::sendEvent(widget, event);
        widgetPaintsItself = false;
        paintOverlay();
        // The host has already painted through the nested delivery; true stops a second pass that
        // would cover the overlay.
        return true;
    case QEvent::Resize: {
        auto *resizeEvent = static_cast<QResizeEvent *>(event);
        handleResize(resizeEvent->oldSize(), resizeEvent->size());
        return false;
    }
    default:
        return false;
    }
}

bool HoverPoints::handleMousePress(const QPointF &position, Qt::MouseButton button)
{
    const int hit = markerAt(position);
    if (button == Qt::LeftButton) {
        if (hit >= 0) {
            dragIndex = colorIndex = hit;
            return true;
        }
        // The press happens inside the widget, so the new point needs no clamping.
        const int index = insertionIndex(position);
        // All three lists grow at the same index, which keeps colour i and pin word i aligned with
        // point i.
        points.insert(index, position);
        colors.insert(index, QColor(Qt::white));
        pins.insert(index, 0u);
        // The drag starts before publishing, so that publishPoints can follow the new point
        // through the sort and the same press can pull it onward.
        dragIndex = colorIndex = index;
        publishPoints();
        return true;
    }
    if (button == Qt::RightButton && hit >= 0) {
        // A pinned point stays, yet the press is still consumed and the points are published
        // again.
        if (pins.at(hit) == 0) {
            colors.remove(hit);
            pins.remove(hit);
            points.remove(hit);
            // The dragged point may have moved or gone; the drag ends here
            // rather than carry on with whatever point now has that index.
            dragIndex = -1;
        }
        publishPoints();
        return true;
    }
    return false;
}

void HoverPoints::handleDoubleClick()
{
    // Before any left press, or after the point was removed, there is nothing to recolour.
    if (colorIndex < 0 || colorIndex >= colors.size())
        return;
    // Fixed before the dialog opens, so a press handled by its event loop cannot redirect the
    // colour to a different index.
    const int index = colorIndex;
    const QColor chosen = colorPicker(colors.at(index));
    // A cancelled dialog gives an invalid colour; the point keeps its own.
    // The dialog's event loop may have changed the list, hence the second check.
    if (chosen.isValid() && index < colors.size())
        colors[index] = chosen;
}

void HoverPoints::handleResize(const QSize &oldSize, const QSize &newSize)
{
    // A widget shown for the first time reports an invalid old size (-1 x -1);
    // scaling by it would mirror the points, so only real sizes count.
    if (oldSize.width() <= 0 || oldSize.height() <= 0)
        return;
    // Points keep their relative place: (256, 50) in a 512 x 100 widget becomes (512, 50) at 1024
    // x 100. The clamp in movePointTo already uses the new size, since Qt updates the geometry
    // before sending the event.
    const qreal scaleX = qreal(newSize.width()) / oldSize.width();
    const qreal scaleY = qreal(newSize.height()) / oldSize.height();
    for (int i = 0; i < points.size(); ++i) {
        const QPointF &p = points.at(i);
        // Unpublished moves keep the order, and so the loop's indices, fixed until the last point
        // is scaled.
        movePointTo(i, QPointF(p.x() * scaleX, p.y() * scaleY), false);
    }
    publishPoints();
}

// Where markers overlap, the lowest index wins; -1 means empty space. The path test follows the
// drawn shape, so the corners around a circle are no hit.
int HoverPoints::markerAt(const QPointF &position) const
{
    for (int i = 0; i < points.size(); ++i) {
        QPainterPath path;
        if (shape == CircleMarker)
            path.addEllipse(markerRect(i));
        else
            path.addRect(markerRect(i));
        if (path.contains(position))
            return i;
    }
    return -1;
}

int HoverPoints::insertionIndex(const QPointF &position) const
{
    // The first point strictly beyond the press gives the index: with x at 0, 200 and 512, a press
    // at 300 yields 2 under OrderByX.
    for (int i = 0; i < points.size(); ++i) {
        if (order == OrderByX && points.at(i).x() > position.x())
            return i;
        if (order == OrderByY && points.at(i).y() > position.y())
            return i;
    }
    return 0;
}

void HoverPoints::replacePoints(const QPolygonF &newPoints)
{
    replacePointsAndColors(newPoints, QVector<QColor>{QColor(Qt::black)});
}

void HoverPoints::replacePointsAndColors(const QPolygonF &newPoints, const QVector<QColor> &newColors)
{
    // Clearing comes before newColors is read, so that argument must not refer to the editor's own
    // vector.
    points.clear();
    colors.clear();
    const QRectF area = pointArea();
    for (int i = 0; i < newPoints.size(); ++i) {
        points << clampToRect(newPoints.at(i), area, 0);
        colors << (i < newColors.size() ? newColors.at(i) : QColor(Qt::white));
    }
    pins = QVector<unsigned>(points.size(), 0u);
}

void HoverPoints::setPointPins(int index, unsigned pinWord)
{
    // Setting a pin moves nothing by itself; the clamp applies it at the point's next move.
    if (index >= 0 && index < pins.size())
        pins[index] = pinWord;
}

void HoverPoints::publishPoints()
{
    if (order != Unordered) {
        const bool dragging = dragIndex >= 0 && dragIndex < points.size();
        // The position is remembered because sorting shifts indices: a point dragged past its
        // right neighbour goes from index 1 to 2, and without the update the drag would jump to
        // the neighbour.
        const QPointF dragged = dragging ? points.at(dragIndex) : QPointF();
        if (order == OrderByX)
            std::sort(points.begin(), points.end(),
                      [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
        else
            std::sort(points.begin(), points.end(),
                      [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
        if (dragging) {
            const int found = points.indexOf(dragged);
            if (found >= 0)
                dragIndex = found;
        }
    }
    emit pointsChanged(points, &colors);
}

void HoverPoints::movePointTo(int index, const QPointF &pos, bool publish)
{
    if (index < 0 || index >= points.size())
        return;
    points[index] = clampToRect(pos, pointArea(), pins.at(index));
    if (publish)
        publishPoints();
}

QPointF HoverPoints::clampToRect(QPointF point, const QRectF &rect, unsigned pinWord)
{
    // Low edges are tested first, so PinLeft together with PinRight yields the left edge. In a 512
    // x 100 area, (300, 120) with PinRight becomes (512, 100).
    if (point.x() < rect.left() || (pinWord & PinLeft))
        point.setX(rect.left());
    else if (point.x() > rect.right() || (pinWord & PinRight))
        point.setX(rect.right());

    if (point.y() < rect.top() || (pinWord & PinTop))
        point.setY(rect.top());
    else if (point.y() > rect.bottom() || (pinWord & PinBottom))
        point.setY(rect.bottom());
    return point;
}

QRectF HoverPoints::markerRect(int index) const
{
    const QPointF &p = points.at(index);
    const qreal w = markerSize.width();
    const qreal h = markerSize.height();
    return QRectF(p.x() - w / 2, p.y() - h / 2, w, h);
}

QRectF HoverPoints::pointArea() const
{
    // QRect::right() would be width - 1; as a QRectF the right edge is the full width, so a 512
    // pixel wide widget admits x = 512.
    return QRectF(widget->rect());
}

void HoverPoints::paintOverlay()
{
    if (points.isEmpty())
        return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);

    // Each segment leaves a and arrives at b horizontally.
    QPainterPath link(points.at(0));
    for (int i = 1; i < points.size(); ++i) {
        const QPointF a = points.at(i - 1);
        const QPointF b = points.at(i);
        const qreal halfWidth = (b.x() - a.x()) / 2;
        // Both control points sit halfway across: from (0, 100) to (512, 0) they are (256, 100)
        // and (256, 0), which gives an S-shaped link.
        link.cubicTo(a.x() + halfWidth, a.y(), a.x() + halfWidth, b.y(), b.x(), b.y());
    }
    painter.setPen(linkPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(link);

    painter.setPen(markerPen);
    for (int i = 0; i < points.size(); ++i) {
        painter.setBrush(QBrush(colors.value(i, QColor(Qt::white))));
        if (shape == CircleMarker)
            painter.drawEllipse(markerRect(i));
        else
            painter.drawRect(markerRect(i));
    }
}

void HoverPoints::setEnabled(bool enable)
{
    if (enabled == enable)
        return;
    enabled = enable;
    // Without a repaint the overlay would keep its previous state on screen until something else
    // repainted the widget.
    widget->update();
}

void HoverPoints::setDisabled(bool disabled)
{
    setEnabled(!disabled);
}
