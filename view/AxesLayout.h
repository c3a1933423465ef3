#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

class ViewFraming;

// Where the axes of a figure go: the field's frame on screen, and tick marks
// with labels at round world coordinates along its lower and left edges as
// they appear in the window (mirrored or not), kept within the window when
// the field reaches past it. Needs no GL; FlowWidget paints what it says.
class AxesLayout
{
public:
    struct Tick
    {
        double value;           // world coordinate
        QPointF window;         // where the tick meets the axis line: window pixels, y from the top
        QString label;
    };

    explicit AxesLayout(const ViewFraming &framing);

    // The field's bounding box in window pixels (y from the top).
    QRectF fieldRect() const { return field; }
    // The axis lines: the x axis is horizontal at xAxisY, the y axis vertical at yAxisX.
    double xAxisY() const { return xLine; }
    double yAxisX() const { return yLine; }
    const QVector<Tick> &xTicks() const { return xs; }
    const QVector<Tick> &yTicks() const { return ys; }

    // Round values in [low, high], about target many of them, at a step of
    // 1, 2 or 5 times a power of ten, as plotting libraries choose them.
    static QVector<double> roundValues(double low, double high, int target);
    // The label of value on an axis whose ticks are step apart: as many
    // decimals as the step needs, no more, and no "-0".
    static QString label(double value, double step);

private:
    QRectF field;
    double xLine = 0.0;
    double yLine = 0.0;
    QVector<Tick> xs;
    QVector<Tick> ys;
};
