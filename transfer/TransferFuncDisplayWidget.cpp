/*
 * Previews colour and opacity as a horizontal gradient laid over a tiled checkerboard. Qt fills
 * the background from the palette brush, then a paint rebuilds the gradient image from the stored
 * points and the colours read through the stored pointer, and draws it with a frame on top. Since
 * the colours are not copied, their owner must outlive the strip's painting.
 */
#include "transfer/TransferFuncDisplayWidget.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

const QColor kFrameColor(146, 146, 146, 255);

QPixmap checkerboardTile(int size)
{
    // The size has to be even: 20 gives four 10 pixel squares, whereas an odd size would leave the
    // last row and column unpainted.
    const int half = size / 2;
    QPixmap tile(size, size);
    QPainter painter(&tile);
    painter.fillRect(0, 0, half, half, Qt::lightGray);
    painter.fillRect(half, half, half, half, Qt::lightGray);
    painter.fillRect(0, half, half, half, Qt::darkGray);
    painter.fillRect(half, 0, half, half, Qt::darkGray);
    return tile;
}

// (1 - y / editorHeight) * 255 truncated toward zero, kept within 0..255 so
// that a point off the editor cannot hand QColor an invalid alpha.
int opacityAlpha(qreal y, int editorHeight)
{
    const qreal alpha = (1 - y / editorHeight) * 255;
    // NaN arises from 0 / 0 and would make the integer conversion undefined.
    if (std::isnan(alpha))
        return 0;
    return static_cast<int>(std::max<qreal>(0, std::min<qreal>(255, alpha)));
}

} // namespace

TransferFuncDisplayWidget::TransferFuncDisplayWidget(int editorHeight, QWidget *parent)
    : QWidget(parent)
    , editorHeight(editorHeight)
{
    QPalette checkerPalette = palette();
    checkerPalette.setBrush(backgroundRole(), QBrush(checkerboardTile(kTileSize)));
    setAutoFillBackground(true);
    setPalette(checkerPalette);

    setFixedHeight(kHeight);
    setFixedWidth(kWidth);
}

QSize TransferFuncDisplayWidget::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

void TransferFuncDisplayWidget::displayTransferFunc(const QPolygonF &newPoints, QVector<QColor> *newColors)
{
    points = newPoints;
    colors = newColors;
    update();
}

void TransferFuncDisplayWidget::paintEvent(QPaintEvent *)
{
    renderGradient();
    QPainter painter(this);
    painter.drawImage(0, 0, gradientImage);
    painter.setPen(kFrameColor);
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void TransferFuncDisplayWidget::renderGradient()
{
    if (!colors)
        return;
    gradientImage = QImage(size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and the gradient is blended over them.
    gradientImage.fill(Qt::transparent);

    QLinearGradient gradient(0, 0, width(), 0);
    // A colour without a point of its own has no place on the strip and is left out.
    const int stops = std::min(colors->size(), points.size());
    for (int i = 0; i < stops; ++i) {
        QColor stop = colors->at(i);
        // A point at y = 25 in an editor 100 pixels high gives 0.75 * 255 = 191.25, hence alpha
        // 191.
        stop.setAlpha(opacityAlpha(points.at(i).y(), editorHeight));
        gradient.setColorAt(std::max<qreal>(0, std::min<qreal>(1, points.at(i).x() / width())), stop);
    }

    QPainter painter(&gradientImage);
    painter.fillRect(gradientImage.rect(), QBrush(gradient));
}
