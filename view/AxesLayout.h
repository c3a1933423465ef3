#pragma once

#include <QFont>
#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

class ViewFraming;

// Where the axes of a figure go: a frame around the field as the plot area
// shows it, tick marks at round world coordinates along its lower and left
// edges as they appear in the window (mirrored or not), and their labels
// outside the frame, in the margins the view keeps for them (margins()).
// Labels never overlap: an axis takes fewer round values until its labels
// keep apart, and a y label that would touch an x label at the corner is
// left out with its tick. Needs no GL; FlowWidget paints what it says.
class AxesLayout
{
public:
    static constexpr double tickLength = 6.0;   // pixels, outwards from the frame
    static constexpr double labelGap = 3.0;     // pixels between a tick and its label

    struct Tick
    {
        double value;           // world coordinate
        QPointF window;         // where the tick meets the frame: window pixels, y from the top
        QString label;
        QRectF labelRect;       // the label's box, window pixels
    };

    // degrees: a map, x longitude and y latitude; its ticks fall on steps
    // of degrees a map reader expects and read "30°N", "120°W", "0°".
    AxesLayout(const ViewFraming &framing, const QFont &font, bool degrees = false);

    // The field's bounding box in window pixels (y from the top).
    QRectF fieldRect() const { return field; }
    // The part of it inside the plot area: what the frame encloses.
    QRectF frame() const { return frameRect; }
    // The axis lines: the x axis is horizontal at xAxisY, the y axis vertical at yAxisX.
    double xAxisY() const { return frameRect.bottom(); }
    double yAxisX() const { return frameRect.left(); }
    const QVector<Tick> &xTicks() const { return xs; }
    const QVector<Tick> &yTicks() const { return ys; }

    // The room the labels of the fitted field take at the window's edges in
    // this font, and two digits more on the left: what the view keeps free
    // while the axes are shown. It depends on the world, the window and the
    // font, not on zoom or pan, so the picture does not move while zooming.
    static QMargins margins(const ViewFraming &framing, const QFont &font, bool degrees = false);

    // Round values in [low, high], about target many of them, at a step of
    // 1, 2 or 5 times a power of ten, as plotting libraries choose them.
    static QVector<double> roundValues(double low, double high, int target);
    // The label of value on an axis whose ticks are step apart: as many
    // decimals as the step needs, no more, and no "-0".
    static QString label(double value, double step);
    // Round values for an axis of degrees: steps of 10, 15, 20, 30, 45, 60
    // or 90 degrees where the span calls for 10 or more, roundValues' below.
    static QVector<double> degreeValues(double low, double high, int target);
    // A longitude (any turn: 200 reads "160°W") or a latitude in degrees and
    // hemisphere, with label's digits: "0°", "180°", "45°E", "12.5°S".
    static QString degreeLabel(double value, double step, bool longitude);

private:
    QRectF field;
    QRectF frameRect;
    QVector<Tick> xs;
    QVector<Tick> ys;
};
