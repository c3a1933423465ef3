#pragma once

#include <QImage>
#include <QPolygonF>
#include <QVector>
#include <QWidget>

class HoverPoints;
struct ColourMapStops;

// Editor of the one-dimensional transfer function: a fixed 512 x 100 pixel
// area on which a HoverPoints shows the control points. A point's x (0..512
// pixels) is the position along the transfer function's input axis, column j
// belonging to colour-table entry j; its y (0..100 pixels, 0 at the top) gives
// the opacity 1 - y / 100; its colour gives red, green and blue.
// Every change of the points is announced as colorsChanged.
class TransferFuncWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 512;            // pixels, also the number of table entries
    static constexpr int kHeight = 100;           // pixels
    static constexpr int kDefaultDelayMs = 50;    // delay of the reset after construction

    explicit TransferFuncWidget(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    HoverPoints *pointEditor() const { return editor; }
    QPolygonF controlPoints() const;

    // Fills the colour table from the control points and returns it: kWidth
    // entries of red, green, blue, alpha (0..1), adjacent in memory. Each
    // segment between neighbouring points is interpolated linearly from the
    // truncated x of its start up to (not including) the truncated x of its
    // end; entries no segment covers keep their earlier values. The pointer
    // stays valid for the widget's lifetime.
    const float *sampleColorTable();

    // The input axis and the opacity under an editor position (pixels):
    // column j is table entry j, and the colour-coding shader puts the
    // normalised channel value v on entry v * (kWidth - 1); both are clamped
    // to 0..1.
    static double inputAt(double x);
    static double opacityAt(double y);

    // Replaces the control points by a colour map's stops, the ends pinned to
    // the edges. Opacity is 1 everywhere when opaque; otherwise the present
    // opacity profile stays: it is read at each stop, and the present points
    // keep their places (coloured from the map) so no bend of it is lost.
    // While the points are still those an opaque map set, the present profile
    // is the one before that map: opaque, then not, gives the profile back.
    void applyColourMap(const ColourMapStops &stops, bool opaque);
    // Opacity 1 at every control point; places and colours stay.
    void makeOpaque();

public slots:
    // Restores the default ramp: transparent black pinned to the left edge,
    // opaque white pinned to the right edge.
    void setDefault();

signals:
    void colorsChanged(const QPolygonF &points, QVector<QColor> *colors);
    // The pointer over the editor, in its pixel space, with or without a
    // button held; pointerLeft when it leaves the editor.
    void pointerMoved(const QPointF &position);
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPolygonF defaultPoints(const QSize &size) const;
    void pinDefaultEnds();
    void replaceAndPublish(const QPolygonF &points, const QVector<QColor> &colors, bool pinEnds);
    void sampleSegment(int index, const QPolygonF &points, const QVector<QColor> &colors);

    QImage background;        // rebuilt on every paint
    HoverPoints *editor;      // child object, deleted with this widget
    float colorTable[kWidth * 4];   // entry j at [4j .. 4j+3]: red, green, blue, alpha
    // The points an opaque colour map set, and the points before it, whose
    // opacity profile a map that is not opaque takes while they are unchanged.
    QPolygonF opaqueMapPoints;
    QPolygonF profileBeforeOpaqueMap;
};
