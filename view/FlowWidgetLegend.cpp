// The colour legend over the view's picture: drawn as the last step of a
// frame, over the field, glyphs and lines, so screenshots carry it too.

// GLEW must precede every other GL header.
#include <GL/glew.h>

#include "view/FlowWidget.h"

#include <cmath>

#include "view/ColourLegend.h"

namespace {

const int legendMargin = 10;    // pixels between the legend and the view's top right corner

// What the legend image shows besides the colours; a new image is drawn
// when it changes, or when a new table arrives.
QString legendKey(const ChannelScale &scale)
{
    return QStringLiteral("%1|%2|%3")
        .arg(scale.title())
        .arg(double(scale.minimum), 0, 'g', 9)
        .arg(double(scale.maximum), 0, 'g', 9);
}

} // namespace

void FlowWidget::setLegendVisible(bool visible)
{
    if (visible == legendVisible)
        return;
    legendVisible = visible;
    pictureChanged();
}

void FlowWidget::keepLegendColours(const float *table, int entries)
{
    legendColours.assign(table, table + 4 * entries);
    legendImage.invalidate();
}

void FlowWidget::drawLegend()
{
    if (!legendVisible || !glReady)
        return;
    const ChannelScale scale = shownChannelScale();
    const int entries = int(legendColours.size() / 4);
    const QString key = legendKey(scale);
    if (!legendImage.shows(key))
        legendImage.keep(key, ColourLegend::render(scale, legendColours.data(), entries), OverlayImage::Straight);
    if (legendImage.isNull())
        return;

    // In the top right corner of the field as far as the window shows it,
    // so a letterboxed field keeps its legend over it.
    frameView(width(), height());
    const QRectF field = framing.fieldInPlotArea();
    const int right = field.isEmpty() ? width() : int(std::floor(field.right() + 0.5));
    const int top = field.isEmpty() ? 0 : int(std::floor(field.top() + 0.5));
    legendImage.draw(right - legendImage.width() - legendMargin, height() - top - legendImage.height() - legendMargin);
}
