#include "view/AxesLayout.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include "view/NumberLabels.h"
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
// comes closest to target (the more ticks on a tie), two at least where a step gives two.
double niceStep(double low, double high, int target)
{
    const double span = high - low;
    const double base = std::pow(10.0, std::floor(std::log10(span / std::max(1, target))));
    double best = 0.0;
    int bestDistance = 0;
    for (double power : {base / 10.0, base, base * 10.0}) {
        for (double factor : {1.0, 2.0, 5.0}) {
            const double step = factor * power;
            const int count = tickCount(low, high, step);
            // An axis with a single value tells no scale.
            const int distance = std::abs(count - target) + (count < 2 ? 1000 : 0);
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
    return NumberLabels::forStep(value, step);
}

QVector<double> AxesLayout::degreeValues(double low, double high, int target)
{
    if (!(std::isfinite(low) && std::isfinite(high)) || !(high > low))
        return QVector<double>();
    if ((high - low) / std::max(1, target) < 7.5)
        return roundValues(low, high, target);
    double best = 0.0;
    int bestDistance = 0;
    for (double step : {10.0, 15.0, 20.0, 30.0, 45.0, 60.0, 90.0}) {
        const int count = tickCount(low, high, step);
        const int distance = std::abs(count - target) + (count < 2 ? 1000 : 0);
        if (best == 0.0 || distance < bestDistance) {
            best = step;
            bestDistance = distance;
        }
    }
    QVector<double> values;
    for (double k = std::ceil(low / best - 1e-9); k <= std::floor(high / best + 1e-9); k += 1.0)
        values.append(k * best);
    return values;
}

QString AxesLayout::degreeLabel(double value, double step, bool longitude)
{
    double shown = value;
    if (longitude) {
        // Into (-180, 180]: 200 is 160 W, -180 the antimeridian as 180.
        shown = std::fmod(value, 360.0);
        if (shown > 180.0)
            shown -= 360.0;
        else if (shown <= -180.0)
            shown += 360.0;
    }
    const QString number = label(std::fabs(shown), step);
    const QString degree = QStringLiteral("\u00b0");
    // A value that reads as zero, or the antimeridian, lies in no hemisphere.
    bool zero = true;
    for (const QChar c : number)
        zero = zero && (c == QLatin1Char('0') || c == QLatin1Char('.'));
    if (zero)
        return QStringLiteral("0") + degree;
    if (longitude && label(std::fabs(shown), step) == label(180.0, step))
        return number + degree;
    const char *hemisphere = longitude ? (shown > 0.0 ? "E" : "W") : (shown > 0.0 ? "N" : "S");
    return number + degree + QLatin1String(hemisphere);
}

namespace {

// The world coordinate along x (or y) shown at a window position.
double worldXAt(const ViewFraming &framing, double windowX)
{
    return framing.viewToWorld(framing.windowToView(QPointF(windowX, 0.0))).x();
}

double worldYAt(const ViewFraming &framing, double windowY)
{
    return framing.viewToWorld(framing.windowToView(QPointF(0.0, windowY))).y();
}

// Whether consecutive label boxes keep gap pixels apart along x (or y).
bool apart(const QVector<AxesLayout::Tick> &ticks, double gap, bool alongX)
{
    for (int k = 1; k < ticks.size(); ++k) {
        const QRectF &a = ticks[k - 1].labelRect;
        const QRectF &b = ticks[k].labelRect;
        const double start = alongX ? std::max(a.left(), b.left()) : std::max(a.top(), b.top());
        const double end = alongX ? std::min(a.right(), b.right()) : std::min(a.bottom(), b.bottom());
        if (start < end + gap)
            return false;
    }
    return true;
}

// Keeps the first tick and every further one whose label keeps apart from
// the last one kept: the last resort of an axis too short for two labels.
QVector<AxesLayout::Tick> thinned(const QVector<AxesLayout::Tick> &ticks, double gap, bool alongX)
{
    QVector<AxesLayout::Tick> kept;
    for (const AxesLayout::Tick &tick : ticks) {
        if (!kept.isEmpty()) {
            const QVector<AxesLayout::Tick> pair{kept.last(), tick};
            if (!apart(pair, gap, alongX))
                continue;
        }
        kept.append(tick);
    }
    return kept;
}

} // namespace

AxesLayout::AxesLayout(const ViewFraming &framing, const QFont &font, bool degrees)
{
    const auto valuesFor = [degrees](double low, double high, int target) {
        return degrees ? degreeValues(low, high, target) : roundValues(low, high, target);
    };
    const auto xLabel = [degrees](double value, double step) {
        return degrees ? degreeLabel(value, step, true) : label(value, step);
    };
    const auto yLabel = [degrees](double value, double step) {
        return degrees ? degreeLabel(value, step, false) : label(value, step);
    };
    const QFontMetricsF metrics(font);
    const QSize window = framing.viewport();
    field = framing.fieldInWindow();
    frameRect = framing.fieldInPlotArea();
    if (!(frameRect.width() > 0.0 && frameRect.height() > 0.0)) {
        frameRect = QRectF();
        return;
    }
    const double height = metrics.height();
    const double gapX = metrics.horizontalAdvance(QLatin1Char('0'));
    const double gapY = 0.25 * height;

    // The labels go outside the frame into the margins, or where the window
    // has room for them; inside it otherwise.
    const bool below = framing.margins().bottom() > 0
                    || frameRect.bottom() + tickLength + labelGap + height <= window.height();

    const double xLow = std::min(worldXAt(framing, frameRect.left()), worldXAt(framing, frameRect.right()));
    const double xHigh = std::max(worldXAt(framing, frameRect.left()), worldXAt(framing, frameRect.right()));
    const double yLow = std::min(worldYAt(framing, frameRect.top()), worldYAt(framing, frameRect.bottom()));
    const double yHigh = std::max(worldYAt(framing, frameRect.top()), worldYAt(framing, frameRect.bottom()));
    const double yAtFrame = worldYAt(framing, frameRect.bottom());
    const double xAtFrame = worldXAt(framing, frameRect.left());

    auto xTicksFor = [&](int target) {
        QVector<Tick> ticks;
        const QVector<double> values = valuesFor(xLow, xHigh, target);
        const double step = values.size() > 1 ? values[1] - values[0] : xHigh - xLow;
        for (double value : values) {
            const double x = framing.viewToWindow(framing.worldToView(QPointF(value, yAtFrame))).x();
            const QString text = xLabel(value, step);
            const double w = metrics.horizontalAdvance(text);
            const double labelLeft = std::max(1.0, std::min(x - w / 2.0, window.width() - w - 1.0));
            const double top = below ? frameRect.bottom() + tickLength + labelGap
                                     : frameRect.bottom() - tickLength - labelGap - height;
            ticks.append({value, QPointF(x, frameRect.bottom()), text, QRectF(labelLeft, top, w, height)});
        }
        // Along the window left to right, whichever way the axis runs.
        std::sort(ticks.begin(), ticks.end(), [](const Tick &a, const Tick &b) { return a.window.x() < b.window.x(); });
        return ticks;
    };
    auto yTicksFor = [&](int target) {
        QVector<Tick> ticks;
        const QVector<double> values = valuesFor(yLow, yHigh, target);
        const double step = values.size() > 1 ? values[1] - values[0] : yHigh - yLow;
        double widest = 0.0;
        for (double value : values)
            widest = std::max(widest, metrics.horizontalAdvance(yLabel(value, step)));
        const bool left = framing.margins().left() > 0 || frameRect.left() - tickLength - labelGap - widest >= 0.0;
        for (double value : values) {
            const double y = framing.viewToWindow(framing.worldToView(QPointF(xAtFrame, value))).y();
            const QString text = yLabel(value, step);
            const double w = metrics.horizontalAdvance(text);
            const double labelLeft = left ? std::max(1.0, frameRect.left() - tickLength - labelGap - w)
                                          : frameRect.left() + tickLength + labelGap;
            const double top = std::max(1.0, std::min(y - height / 2.0, window.height() - height - 1.0));
            ticks.append({value, QPointF(frameRect.left(), y), text, QRectF(labelLeft, top, w, height)});
        }
        std::sort(ticks.begin(), ticks.end(), [](const Tick &a, const Tick &b) { return a.window.y() < b.window.y(); });
        return ticks;
    };

    // Fewer round values until the labels keep apart.
    auto ticksApart = [](const auto &ticksFor, double length, double gap, bool alongX) {
        for (int target = std::max(2, int(length / pixelsPerStep));; --target) {
            const QVector<Tick> ticks = ticksFor(target);
            if (apart(ticks, gap, alongX))
                return ticks;
            if (target <= 1)
                return thinned(ticks, gap, alongX);
        }
    };
    xs = ticksApart(xTicksFor, frameRect.width(), gapX, true);
    ys = ticksApart(yTicksFor, frameRect.height(), gapY, false);
    // At the corner the x labels keep their place.
    QVector<Tick> clear;
    for (const Tick &tick : ys) {
        bool touches = false;
        for (const Tick &x : xs)
            touches = touches || tick.labelRect.intersects(x.labelRect);
        if (!touches)
            clear.append(tick);
    }
    ys = clear;
}

QMargins AxesLayout::margins(const ViewFraming &framing, const QFont &font, bool degrees)
{
    const QFontMetricsF metrics(font);
    const double height = metrics.height();
    const double digit = metrics.horizontalAdvance(QLatin1Char('0'));
    ViewFraming fitted = framing;
    fitted.fit();
    QMargins room;
    // The labels depend on the plot area, which depends on the margins:
    // twice is enough, keeping the larger room.
    for (int pass = 0; pass < 2; ++pass) {
        fitted.setMargins(room);
        const AxesLayout layout(fitted, font, degrees);
        double widestX = 0.0;
        double widestY = 0.0;
        for (const Tick &tick : layout.xTicks())
            widestX = std::max(widestX, tick.labelRect.width());
        for (const Tick &tick : layout.yTicks())
            widestY = std::max(widestY, tick.labelRect.width());
        // Zooming in adds decimals to the y labels: room for two more
        // digits keeps them outside the frame down to a hundredth of the
        // field; beyond, a wider label moves in over the frame's edge.
        const int left = int(std::ceil(tickLength + labelGap + widestY + 2.0 * digit + 2.0));
        const int top = int(std::ceil(height / 2.0 + 2.0));
        const int right = int(std::ceil(std::max(4.0, widestX / 2.0 + 2.0)));
        const int bottom = int(std::ceil(tickLength + labelGap + height + 2.0));
        room = QMargins(std::max(room.left(), left), std::max(room.top(), top), std::max(room.right(), right),
                        std::max(room.bottom(), bottom));
    }
    return room;
}
