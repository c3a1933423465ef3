// The axes over the view's picture: a frame around the field with tick marks
// and labels in world coordinates (their places from AxesLayout), painted
// into an image the size of the view and drawn over the frame, so
// screenshots carry them. White lines and text with a dark edge stay
// readable over any colours.

// GLEW must precede every other GL header.
#include <GL/glew.h>

#include "view/FlowWidget.h"

#include <QPainter>
#include <QPainterPath>

#include "view/AxesLayout.h"
#include "view/OverlayImage.h"

namespace {

const double tickLength = 6.0;      // pixels, outwards from the field
const double labelGap = 3.0;        // pixels between a tick and its label

QString axesKey(const ViewFraming &framing)
{
    const ViewFraming::Extents e = framing.extents();
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
        .arg(e.left, 0, 'g', 12).arg(e.right, 0, 'g', 12).arg(e.bottom, 0, 'g', 12).arg(e.top, 0, 'g', 12)
        .arg(framing.viewport().width()).arg(framing.viewport().height())
        .arg(framing.xMin(), 0, 'g', 12).arg(framing.yMax(), 0, 'g', 12)
        .arg(framing.worldWidth(), 0, 'g', 12).arg(framing.worldHeight(), 0, 'g', 12);
}

// Text in white with a dark edge, its box's top left at corner.
void addOutlinedText(QPainter &painter, const QPointF &corner, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    QPainterPath path;
    path.addText(corner + QPointF(0.0, metrics.ascent()), painter.font(), text);
    painter.strokePath(path, QPen(QColor(0, 0, 0, 220), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, Qt::white);
}

// Crisp lines: antialiasing would spread a one-pixel line over two pixels.
void outlinedLine(QPainter &painter, const QPointF &a, const QPointF &b)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 0, 0, 220), 3.0, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(a, b);
    painter.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(a, b);
    painter.setRenderHint(QPainter::Antialiasing, true);
}

QImage paintAxes(const AxesLayout &layout, const QSize &size, const QFont &font)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);

    const QRectF field = layout.fieldRect();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 220), 3.0));
    painter.drawRect(field);
    painter.setPen(QPen(Qt::white, 1.0));
    painter.drawRect(field);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Ticks point away from the field where the window has room for their
    // labels, into it otherwise.
    const double xLine = layout.xAxisY();
    const double labelHeight = metrics.height();
    const bool xBelow = xLine + tickLength + labelGap + labelHeight <= size.height();
    const double xDir = xBelow ? 1.0 : -1.0;
    for (const AxesLayout::Tick &tick : layout.xTicks()) {
        const QPointF end = tick.window + QPointF(0.0, xDir * tickLength);
        outlinedLine(painter, tick.window, end);
        const double w = metrics.horizontalAdvance(tick.label);
        double left = tick.window.x() - w / 2.0;
        left = std::max(1.0, std::min(left, size.width() - w - 1.0));
        const double top = xBelow ? end.y() + labelGap : end.y() - labelGap - labelHeight;
        addOutlinedText(painter, QPointF(left, top), tick.label);
    }
    const double yLine = layout.yAxisX();
    double widest = 0.0;
    for (const AxesLayout::Tick &tick : layout.yTicks())
        widest = std::max(widest, metrics.horizontalAdvance(tick.label));
    const bool yLeft = yLine - tickLength - labelGap - widest >= 0.0;
    const double yDir = yLeft ? -1.0 : 1.0;
    for (const AxesLayout::Tick &tick : layout.yTicks()) {
        const QPointF end = tick.window + QPointF(yDir * tickLength, 0.0);
        outlinedLine(painter, tick.window, end);
        const double w = metrics.horizontalAdvance(tick.label);
        const double left = yLeft ? end.x() - labelGap - w : end.x() + labelGap;
        double top = tick.window.y() - labelHeight / 2.0;
        top = std::max(1.0, std::min(top, size.height() - labelHeight - 1.0));
        addOutlinedText(painter, QPointF(left, top), tick.label);
    }
    painter.end();
    return image;
}

} // namespace

void FlowWidget::setAxesVisible(bool visible)
{
    if (visible == axesVisible)
        return;
    axesVisible = visible;
    pictureChanged();
}

void FlowWidget::drawAxes()
{
    if (!axesVisible || !glReady || !hasDataset())
        return;
    framing.setViewport(width(), height());
    const QString key = axesKey(framing);
    if (key != axesImageKey) {
        const QImage axes = paintAxes(AxesLayout(framing), QSize(width(), height()), font());
        // GL rows run bottom-up, bytes red, green, blue, alpha.
        axesImage = axes.convertToFormat(QImage::Format_RGBA8888_Premultiplied).mirrored(false, true);
        axesImageKey = key;
    }

    drawOverlayImage(axesImage, 0, 0, GL_ONE);     // premultiplied
}
