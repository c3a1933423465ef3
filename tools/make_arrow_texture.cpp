// Writes the glyph arrow image, "textures/arrow.tex": a PNG with an alpha
// channel, white where the arrow is and transparent elsewhere.
//
// Orientation: the arrow points along +x of the image, i.e. to the right and
// along the +s texture axis, with its tip at the right edge and its shaft
// starting near the left edge. It is symmetric about the horizontal centre
// line, so the vertical row order (DevIL loads it bottom-up) does not matter.
// The glyph shader rotates it from +s into the flow direction.
//
// Usage: make_arrow_texture <output file>
#include <cstdio>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

namespace {

const int imageSize = 64;               // pixels, square

QImage drawArrow()
{
    QImage image(imageSize, imageSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);

    const double size = imageSize;
    const double centre = size / 2.0;
    const double shaftHalfWidth = size * 0.06;
    const double headHalfWidth = size * 0.22;
    const double shaftStart = size * 0.06;
    const double headStart = size * 0.58;

    QPolygonF outline;
    outline << QPointF(shaftStart, centre - shaftHalfWidth)
            << QPointF(headStart, centre - shaftHalfWidth)
            << QPointF(headStart, centre - headHalfWidth)
            << QPointF(size, centre)                       // the tip, on the right edge
            << QPointF(headStart, centre + headHalfWidth)
            << QPointF(headStart, centre + shaftHalfWidth)
            << QPointF(shaftStart, centre + shaftHalfWidth);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 255));
    painter.drawPolygon(outline);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "+ Usage: make_arrow_texture <output file>\n");
        return 2;
    }
    // The name ends in ".tex", so the format is given explicitly.
    if (!drawArrow().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "+ Unable to write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
