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
    legendImageKey.clear();   // no key matches: the next frame draws the legend anew
}

void FlowWidget::drawLegend()
{
    if (!legendVisible || !glReady)
        return;
    const ChannelScale scale = shownChannelScale();
    const int entries = int(legendColours.size() / 4);
    const QString key = legendKey(scale);
    if (key != legendImageKey) {
        const QImage legend = ColourLegend::render(scale, legendColours.data(), entries);
        // GL rows run bottom-up, bytes red, green, blue, alpha.
        legendImage = legend.isNull() ? QImage()
                                      : legend.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
        legendImageKey = key;
    }
    if (legendImage.isNull())
        return;

    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glUseProgram(0);
    // Fixed-function fragments of glDrawPixels would be textured otherwise.
    for (GLenum unit = GL_TEXTURE0; unit <= GL_TEXTURE3; ++unit) {
        glActiveTexture(unit);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelZoom(1.0f, 1.0f);
    // In the top right corner of the field as far as the window shows it,
    // so a letterboxed field keeps its legend over it.
    framing.setViewport(width(), height());
    const QRectF field = QRectF(framing.viewToWindow(QPointF(0.0, 0.0)), framing.viewToWindow(QPointF(1.0, 1.0)))
                             .normalized()
                             .intersected(QRectF(0.0, 0.0, width(), height()));
    const int right = field.isEmpty() ? width() : int(std::floor(field.right() + 0.5));
    const int top = field.isEmpty() ? 0 : int(std::floor(field.top() + 0.5));
    glWindowPos2i(right - legendImage.width() - legendMargin,
                  height() - top - legendImage.height() - legendMargin);
    glDrawPixels(legendImage.width(), legendImage.height(), GL_RGBA, GL_UNSIGNED_BYTE, legendImage.constBits());
    glPopClientAttrib();
    glPopAttrib();
}
