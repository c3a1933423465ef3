/*
 * Combines the field's world box, the window with its margins, and the zoom, centre and mirrors
 * into one linear map between window pixels and view coordinates. The scale and the anchor pixel
 * feed extents, which is worked out afresh on each call, and the pixel conversions interpolate in
 * it, so a setter takes effect at once. Setters replace unusable sizes so that later divisions do
 * not meet zero. Whatever moves the centre by zooming, panning or a new longitude ends in
 * keepCentreInField; set the world box before a centre given in world x.
 */
#include "view/ViewFraming.h"

#include <algorithm>
#include <cmath>

namespace {

double clampTo(double value, double low, double high)
{
    if (!(value >= low))    // also a value that is not a number
        return low;
    return value > high ? high : value;
}

// A usable extent: finite and positive.
bool usable(double extent)
{
    return std::isfinite(extent) && extent > 0.0;
}

} // namespace

// A box with x 0 to 10 and y 5 to 5 has no height, so it takes the width: worldY becomes 10 and,
// since maxY stays 5, the view runs from y 5 down to -5.
void ViewFraming::setWorld(double xMin, double xMax, double yMin, double yMax)
{
    minX = std::isfinite(xMin) ? xMin : 0.0;
    maxY = std::isfinite(yMax) ? yMax : 1.0;
    double width = xMax - xMin;
    double height = yMax - yMin;
    if (!usable(width) && !usable(height))
        width = height = 1.0;
    else if (!usable(width))
        width = height;
    else if (!usable(height))
        height = width;
    worldX = width;
    worldY = height;
}

void ViewFraming::setViewport(int width, int height)
{
    pixelsX = std::max(1, width);
    pixelsY = std::max(1, height);
}

void ViewFraming::setMargins(const QMargins &margins)
{
    room = QMargins(std::max(0, margins.left()), std::max(0, margins.top()), std::max(0, margins.right()),
                    std::max(0, margins.bottom()));
}

QRectF ViewFraming::plotArea() const
{
    // Margins larger than the window still leave one pixel: at 100 pixels wide with margins 120
    // and 30, left is 99 and right is max(100, 70) = 100.
    const double left = std::min(double(room.left()), pixelsX - 1.0);
    const double top = std::min(double(room.top()), pixelsY - 1.0);
    const double right = std::max(left + 1.0, double(pixelsX - room.right()));
    const double bottom = std::max(top + 1.0, double(pixelsY - room.bottom()));
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF ViewFraming::anchor() const
{
    if (room.isNull())
        return QPointF(0.5 * pixelsX, 0.5 * pixelsY);
    // The field at zoom 1, centred in the window unless that puts it into a margin.
    const QRectF plot = plotArea();
    // The zoom is left out on purpose: the anchor must not move while zooming.
    const double scale = std::min(plot.width() / worldX, plot.height() / worldY);
    // In a 100 pixel window with a left margin of 30, a field 60 wide centred at 50 would start at
    // 20, so its centre moves to 60. The field at this scale is no wider than the plot area, so
    // the second test does not push it back over the first margin.
    auto place = [](double window, double low, double high, double size) {
        double centre = 0.5 * window;
        if (centre - 0.5 * size < low)
            centre = low + 0.5 * size;
        if (centre + 0.5 * size > high)
            centre = high - 0.5 * size;
        return centre;
    };
    return QPointF(place(pixelsX, plot.left(), plot.right(), scale * worldX),
                   place(pixelsY, plot.top(), plot.bottom(), scale * worldY));
}

void ViewFraming::setTexels(int width, int height, int textureWidth, int textureHeight)
{
    texelsX = std::max(1, width);
    texelsY = std::max(1, height);
    allocatedX = std::max(texelsX, textureWidth);
    allocatedY = std::max(texelsY, textureHeight);
}

void ViewFraming::fit()
{
    zoomFactor = 1.0;
    viewCentre = QPointF(periodic ? viewCentre.x() : 0.5, 0.5);
}

void ViewFraming::setPeriodicX(bool on)
{
    periodic = on;
    keepCentreInField();
}

void ViewFraming::setCentreWorldX(double x)
{
    if (std::isfinite(x))
        viewCentre.setX((x - minX) / worldX);
    keepCentreInField();
}

void ViewFraming::copiesInSight(double overhang, int &first, int &last) const
{
    first = last = 0;
    if (!periodic)
        return;
    const Extents e = extents();
    // Mirroring swaps left and right, hence the min and max. The range is also cut to the one turn
    // around the centre.
    const double low = std::max(std::min(e.left, e.right), viewCentre.x() - 0.5);
    const double high = std::min(std::max(e.left, e.right), viewCentre.x() + 0.5);
    // Copy k reaches from k - overhang to k + 1 + overhang. With a turn from -0.25 to 0.75 and no
    // overhang, first is ceil(-1.25) = -1 and last is floor(0.75) = 0. Copies that merely touch
    // the edge count too.
    first = int(std::ceil(low - overhang - 1.0));
    last = int(std::floor(high + overhang));
}

bool ViewFraming::copyShows(int copy, double overhang) const
{
    int first = 0;
    int last = 0;
    copiesInSight(overhang, first, last);
    return copy >= first && copy <= last;
}

void ViewFraming::zoomAbout(const QPointF &pixel, double factor)
{
    const QPointF before = windowToView(pixel);
    zoomFactor = clampTo(zoomFactor * factor, minimumZoom, maximumZoom);
    const QPointF after = windowToView(pixel);
    // The zoom has shifted the view point under the pixel; moving the centre by the difference
    // brings it back. At the field's edge the clamping that follows can still let it slip.
    viewCentre += before - after;
    keepCentreInField();
}

void ViewFraming::pan(const QPointF &from, const QPointF &to)
{
    viewCentre += windowToView(from) - windowToView(to);
    keepCentreInField();
}

// A periodic centre wraps, so 1.25 becomes 0.25 and -0.1 becomes 0.9; otherwise it stops at 0 or
// 1. Centres that are not finite take the clamping branch even when periodic, since floor could
// not bring them back.
void ViewFraming::keepCentreInField()
{
    // Around the globe the centre goes on: the same picture lies a turn further.
    const double x = periodic && std::isfinite(viewCentre.x()) ? viewCentre.x() - std::floor(viewCentre.x())
                                                               : clampTo(viewCentre.x(), 0.0, 1.0);
    viewCentre = QPointF(x, clampTo(viewCentre.y(), 0.0, 1.0));
}

double ViewFraming::pixelsPerWorldUnit() const
{
    // Without margins the plot area is the whole window.
    const QRectF plot = plotArea();
    return std::min(plot.width() / worldX, plot.height() / worldY) / zoomFactor;
}

ViewFraming::Extents ViewFraming::extents() const
{
    const double scale = pixelsPerWorldUnit();
    const QPointF at = anchor();
    // View units from the anchor to the window's edges; without margins
    // the anchor is the centre and both halves are alike.
    const double toLeft = at.x() / (scale * worldX);
    const double toRight = (pixelsX - at.x()) / (scale * worldX);
    const double toTop = at.y() / (scale * worldY);
    const double toBottom = (pixelsY - at.y()) / (scale * worldY);
    const double u = viewCentre.x();
    const double v = viewCentre.y();
    Extents e{u - toLeft, u + toRight, v - toBottom, v + toTop};
    if (mirroredX)
        e = Extents{u + toLeft, u - toRight, e.bottom, e.top};
    // northUp and mirrorY each flip the vertical axis, so with both on the flips cancel.
    if (mirroredY != yUp)
        e = Extents{e.left, e.right, v + toBottom, v - toTop};
    return e;
}

QPointF ViewFraming::windowToView(const QPointF &position) const
{
    const Extents e = extents();
    const double fx = position.x() / pixelsX;
    const double fy = 1.0 - position.y() / pixelsY;    // from the bottom
    // The differences are signed, so mirrored extents, where left exceeds right, need no case of
    // their own.
    return QPointF(e.left + fx * (e.right - e.left), e.bottom + fy * (e.top - e.bottom));
}

QPointF ViewFraming::viewToWindow(const QPointF &view) const
{
    const Extents e = extents();
    const double fx = (view.x() - e.left) / (e.right - e.left);
    const double fy = (view.y() - e.bottom) / (e.top - e.bottom);
    return QPointF(fx * pixelsX, (1.0 - fy) * pixelsY);
}

QRectF ViewFraming::fieldInWindow() const
{
    const double left = periodic ? viewCentre.x() - 0.5 : 0.0;
    // A mirrored axis swaps the corners, which would give a negative width or height without
    // normalized.
    return QRectF(viewToWindow(QPointF(left, 0.0)), viewToWindow(QPointF(left + 1.0, 1.0))).normalized();
}

QPointF ViewFraming::viewToWorld(const QPointF &view) const
{
    return QPointF(minX + view.x() * worldX, maxY - view.y() * worldY);
}

QPointF ViewFraming::worldToView(const QPointF &world) const
{
    return QPointF((world.x() - minX) / worldX, (maxY - world.y()) / worldY);
}

QPointF ViewFraming::texelToView(const QPointF &texel) const
{
    return QPointF(texelsX > 1 ? texel.x() / (texelsX - 1) : 0.0, texelsY > 1 ? texel.y() / (texelsY - 1) : 0.0);
}

QPointF ViewFraming::viewToTexel(const QPointF &view) const
{
    return QPointF(view.x() * (texelsX - 1), view.y() * (texelsY - 1));
}

QPointF ViewFraming::textureScale() const
{
    // With 5 texels in a row allocated as 8, the scale is 4/8 = 0.5 and the offset 0.0625, so view
    // x 1 lands on 0.5625, the centre of texel 4, and not in the padding.
    return QPointF(double(texelsX - 1) / allocatedX, double(texelsY - 1) / allocatedY);
}

QPointF ViewFraming::textureOffset() const
{
    return QPointF(0.5 / allocatedX, 0.5 / allocatedY);
}

QPointF ViewFraming::worldDirectionToView(const QPointF &direction) const
{
    // A direction takes no origin, only the scaling and the flip of y. Its length changes: in a 4
    // by 2 world, (1, 1) becomes (0.25, -0.5).
    return QPointF(direction.x() / worldX, -direction.y() / worldY);
}
