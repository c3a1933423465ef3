#pragma once

#include <QColor>
#include <QObject>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QVector>

#include <functional>

class QWidget;

// Turns any widget into an editor of coloured control points. Installed as an
// event filter on the widget, it takes over the widget's mouse, paint and
// resize events: a left press on a marker starts dragging it, a left press on
// empty space adds a white point there, a right press removes an unpinned
// point, a double-click picks the colour of the point last pressed or added.
// Every change of the point set is announced through pointsChanged, after the
// points have been put into the chosen order.
//
// Points are in the widget's pixel coordinates (real numbers) and always lie in
// the point area, the widget's rectangle from (0, 0) to (width, height)
// inclusive. Colours and pin words belong to positions in the order, not to
// points: re-ordering moves the points only.
class HoverPoints : public QObject
{
    Q_OBJECT

public:
    enum MarkerShape { CircleMarker = 0, SquareMarker = 1 };
    enum PointOrder { Unordered = 0, OrderByX = 1, OrderByY = 2 };
    // Pin flags, combined with OR; a point with any pin set cannot be removed.
    enum PinFlag : unsigned { PinLeft = 1, PinRight = 2, PinTop = 4, PinBottom = 8 };

    // Asks the user for a colour, starting from initial; an invalid colour
    // means the choice was cancelled. Replaceable so that tests need no
    // modal dialog; defaults to QColorDialog::getColor(initial, nullptr).
    using ColorPicker = std::function<QColor(const QColor &initial)>;
    static ColorPicker colorPicker;

    // Becomes a child of widget (which therefore deletes it), filters its
    // events and repaints it on every publication.
    HoverPoints(QWidget *widget, MarkerShape shape);

    bool eventFilter(QObject *object, QEvent *event) override;

    // Clamps each point into the point area (no pins) and colours the first
    // black and the rest white; all pins become 0. Does not publish.
    void replacePoints(const QPolygonF &points);
    // As replacePoints, but point i takes colors[i] (white where colors runs
    // short). Does not publish.
    void replacePointsAndColors(const QPolygonF &points, const QVector<QColor> &colors);

    QPolygonF pointList() const { return points; }
    // The live colour vector, the same pointer that pointsChanged carries.
    QVector<QColor> *colorList() { return &colors; }
    QVector<unsigned> pointPins() const { return pins; }
    PointOrder pointOrder() const { return order; }
    int dragPointIndex() const { return dragIndex; }
    int colorPointIndex() const { return colorIndex; }
    bool isEnabled() const { return enabled; }

    // Neither clamps nor publishes; an index outside the list is ignored.
    void setPointPins(int index, unsigned pinWord);
    // Stores the ordering; takes effect at the next publication.
    void setPointOrder(PointOrder pointOrder) { order = pointOrder; }

    // Sorts by the ordering (unstable), keeps dragIndex on the dragged point
    // and emits pointsChanged.
    void publishPoints();
    // Stores pos clamped with the point's own pins; an index outside the list
    // is ignored.
    void movePointTo(int index, const QPointF &pos, bool publish);

    // x and y independently: below the low edge or pinned to it gives the low
    // edge, else above the high edge or pinned to it gives the high edge.
    static QPointF clampToRect(QPointF point, const QRectF &rect, unsigned pinWord);

    // Marker and hit area of point index, markerSize centred on the point.
    QRectF markerRect(int index) const;
    QRectF pointArea() const;
    void paintOverlay();

public slots:
    void setEnabled(bool enabled);
    void setDisabled(bool disabled);

signals:
    void pointsChanged(const QPolygonF &points, QVector<QColor> *colors);

private:
    bool handleMousePress(const QPointF &position, Qt::MouseButton button);
    void handleDoubleClick();
    void handleResize(const QSize &oldSize, const QSize &newSize);
    int markerAt(const QPointF &position) const;
    int insertionIndex(const QPointF &position) const;

    QWidget *widget;
    QPolygonF points;
    QVector<QColor> colors;   // colors[i] belongs to points[i]
    QVector<unsigned> pins;   // pins[i] is the pin word of points[i]
    MarkerShape shape;
    PointOrder order = Unordered;
    QSizeF markerSize{11, 11};
    int dragIndex = -1;       // point being dragged, -1 when none
    int colorIndex = -1;      // point a double-click recolours, -1 before the first left press
    bool enabled = true;
    bool widgetPaintsItself = false;   // true while the widget's own paint event is delivered
    QPen markerPen;
    QPen linkPen;
};

Q_DECLARE_METATYPE(QVector<QColor> *)
