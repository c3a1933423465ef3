// The axes over the view's picture: a frame around the field with tick marks
// and labels in world coordinates (their places from AxesLayout), painted
// into an image the size of the view and drawn over the frame, so
// screenshots carry them. While they are shown the view keeps margins for
// the labels and draws the field only inside the plot area. White lines and
// text with a dark edge stay readable over any colours.

// GLEW must precede every other GL header.
#include <GL/glew.h>

#include "view/FlowWidget.h"

#include <QPainter>
#include <QPainterPath>

#include "view/AxesLayout.h"

namespace {

QString axesKey(const ViewFraming &framing, const QFont &font, bool degrees)
{
    const ViewFraming::Extents e = framing.extents();
    const QMargins m = framing.margins();
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14 %15")
        .arg(e.left, 0, 'g', 12).arg(e.right, 0, 'g', 12).arg(e.bottom, 0, 'g', 12).arg(e.top, 0, 'g', 12)
        .arg(framing.viewport().width()).arg(framing.viewport().height())
        .arg(framing.xMin(), 0, 'g', 12).arg(framing.yMax(), 0, 'g', 12)
        .arg(framing.worldWidth(), 0, 'g', 12).arg(framing.worldHeight(), 0, 'g', 12)
        .arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom()).arg(font.toString())
        + (degrees ? QStringLiteral(" degrees") : QString());
}

// Text in white with a dark edge, in its box.
void addOutlinedText(QPainter &painter, const QRectF &box, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    QPainterPath path;
    path.addText(box.topLeft() + QPointF(0.0, metrics.ascent()), painter.font(), text);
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
    const QRectF frame = layout.frame();
    if (frame.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 220), 3.0));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::white, 1.0));
    painter.drawRect(frame);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Ticks point from the frame towards their labels.
    for (const AxesLayout::Tick &tick : layout.xTicks()) {
        const double direction = tick.labelRect.top() >= frame.bottom() ? 1.0 : -1.0;
        outlinedLine(painter, tick.window, tick.window + QPointF(0.0, direction * AxesLayout::tickLength));
        addOutlinedText(painter, tick.labelRect, tick.label);
    }
    for (const AxesLayout::Tick &tick : layout.yTicks()) {
        const double direction = tick.labelRect.right() <= frame.left() ? -1.0 : 1.0;
        outlinedLine(painter, tick.window, tick.window + QPointF(direction * AxesLayout::tickLength, 0.0));
        addOutlinedText(painter, tick.labelRect, tick.label);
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
    // The field makes room for the labels, or takes it back.
    refreshProjection();
}

void FlowWidget::frameView(int width, int height)
{
    framing.setViewport(width, height);
    framing.setMargins(QMargins());
    if (axesVisible && hasDataset())
        framing.setMargins(AxesLayout::margins(framing, font(), showsMap()));
}

void FlowWidget::drawAxes()
{
    if (!axesVisible || !glReady || !hasDataset())
        return;
    frameView(width(), height());
    const QString key = axesKey(framing, font(), showsMap());
    if (!axesImage.shows(key))
        axesImage.keep(key, paintAxes(AxesLayout(framing, font(), showsMap()), QSize(width(), height()), font()),
                       OverlayImage::Premultiplied);
    axesImage.draw(0, 0);
}
