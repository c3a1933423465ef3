#include "view/AxesLayout.h"

#include <algorithm>
#include <cmath>

#include "view/ViewFraming.h"

namespace {

// Pixels of axis per tick step the layout aims at, at most.
const double pixelsPerStep = 80.0;

// Ticks at multiples of step within [low, high].
int tickCount(double low, double high, double step)
{
    return int(std::floor(high / step + 1e-9) - std::ceil(low / step - 1e-9)) + 1;
}

// Of the steps 1, 2 and 5 times a power of ten, the one whose tick count
// comes closest to target (the more ticks on a tie).
double niceStep(double low, double high, int target)
{
    const double span = high - low;
    const double base = std::pow(10.0, std::floor(std::log10(span / std::max(1, target))));
    double best = 0.0;
    int bestDistance = 0;
    for (double power : {base / 10.0, base, base * 10.0}) {
        for (double factor : {1.0, 2.0, 5.0}) {
            const double step = factor * power;
            const int distance = std::abs(tickCount(low, high, step) - target);
            if (best == 0.0 || distance < bestDistance) {
                best = step;
                bestDistance = distance;
            }
        }
    }
    return best;
}

} // namespace

QVector<double> AxesLayout::roundValues(double low, double high, int target)
{
    QVector<double> values;
    if (!(std::isfinite(low) && std::isfinite(high)) || !(high > low))
        return values;
    const double step = niceStep(low, high, target);
    if (!(step > 0.0) || !std::isfinite(step))
        return values;
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    for (double k = first; k <= last && values.size() < 100; k += 1.0)
        values.append(k * step);
    return values;
}

QString AxesLayout::label(double value, double step)
{
    int decimals = 0;
    if (step > 0.0 && std::isfinite(step))
        decimals = std::max(0, int(std::ceil(-std::log10(step) - 1e-9)));
    decimals = std::min(decimals, 12);
    // Large or tiny magnitudes read better in exponent form.
    const double magnitude = std::max(std::fabs(value), step);
    if (magnitude >= 1e6 || (magnitude > 0.0 && magnitude < 1e-4))
        return QString::number(value, 'g', 3);
    if (std::fabs(value) < step * 1e-6)
        value = 0.0;    // no "-0" from a tick summed just below zero
    return QString::number(value, 'f', decimals);
}

AxesLayout::AxesLayout(const ViewFraming &framing)
{
    const QSize window = framing.viewport();
    const QPointF cornerA = framing.viewToWindow(QPointF(0.0, 0.0));
    const QPointF cornerB = framing.viewToWindow(QPointF(1.0, 1.0));
    field = QRectF(cornerA, cornerB).normalized();

    // Along the field's lower and left edges on screen, within the window.
    xLine = std::min(field.bottom(), double(window.height()) - 1.0);
    xLine = std::max(xLine, 0.0);
    yLine = std::max(field.left(), 0.0);
    yLine = std::min(yLine, double(window.width()) - 1.0);

    // The part of the field the window shows, in world coordinates.
    const QPointF worldA = framing.viewToWorld(framing.windowToView(QPointF(std::max(0.0, field.left()), 0.0)));
    const QPointF worldB = framing.viewToWorld(
        framing.windowToView(QPointF(std::min(double(window.width()), field.right()), 0.0)));
    const QPointF worldC = framing.viewToWorld(framing.windowToView(QPointF(0.0, std::max(0.0, field.top()))));
    const QPointF worldD = framing.viewToWorld(
        framing.windowToView(QPointF(0.0, std::min(double(window.height()), field.bottom()))));
    const double xLow = std::min(worldA.x(), worldB.x());
    const double xHigh = std::max(worldA.x(), worldB.x());
    const double yLow = std::min(worldC.y(), worldD.y());
    const double yHigh = std::max(worldC.y(), worldD.y());

    const int xTarget = std::max(2, int(std::min(field.width(), double(window.width())) / pixelsPerStep));
    const int yTarget = std::max(2, int(std::min(field.height(), double(window.height())) / pixelsPerStep));
    const QVector<double> xValues = roundValues(xLow, xHigh, xTarget);
    const QVector<double> yValues = roundValues(yLow, yHigh, yTarget);
    const double xStep = xValues.size() > 1 ? xValues[1] - xValues[0] : xHigh - xLow;
    const double yStep = yValues.size() > 1 ? yValues[1] - yValues[0] : yHigh - yLow;
    const double yAtLine = framing.viewToWorld(framing.windowToView(QPointF(0.0, xLine))).y();
    const double xAtLine = framing.viewToWorld(framing.windowToView(QPointF(yLine, 0.0))).x();
    for (double value : xValues) {
        const QPointF at = framing.viewToWindow(framing.worldToView(QPointF(value, yAtLine)));
        xs.append({value, QPointF(at.x(), xLine), label(value, xStep)});
    }
    for (double value : yValues) {
        const QPointF at = framing.viewToWindow(framing.worldToView(QPointF(xAtLine, value)));
        ys.append({value, QPointF(yLine, at.y()), label(value, yStep)});
    }
}
