#include "view/ColourLegend.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "view/NumberLabels.h"

namespace {

const int padding = 8;          // pixels around the content
const int barWidth = 16;
const int tickLength = 4;
const int labelGap = 4;         // between a tick and its label
const QColor panelColour(0, 0, 0, 170);
const QColor textColour(Qt::white);
const int legendDigits = 4;     // significant digits of a label, more when neighbours would read alike

QFont legendFont()
{
    QFont font;
    // Pixels rather than points, so the text keeps its proportion to the pixel constants above on
    // any screen resolution.
    font.setPixelSize(12);
    return font;
}

// The colour the field shows for table entry (over black: the frame is
// cleared to black and the colour-coding pass blends by the entry's alpha).
QColor shownColour(const float *table, int entry)
{
    const float *rgba = table + 4 * entry;
    // Clamped because fromRgbF expects 0 to 1. Red 0.8 at alpha 0.5 comes out as 0.4.
    const float alpha = std::max(0.0f, std::min(1.0f, rgba[3]));
    auto channel = [alpha](float value) { return std::max(0.0f, std::min(1.0f, value)) * alpha; };
    return QColor::fromRgbF(channel(rgba[0]), channel(rgba[1]), channel(rgba[2]));
}

} // namespace

QStringList ColourLegend::labels(const ChannelScale &scale)
{
    QVector<double> values;
    for (int k = labelCount - 1; k >= 0; --k)
        values << scale.valueAt(double(k) / (labelCount - 1));
    // Short where they can be, longer where a narrow range needs it.
    return NumberLabels::distinct(values, legendDigits);
}

QImage ColourLegend::render(const ChannelScale &scale, const float *table, int tableEntries)
{
    if (!scale.valid || table == nullptr || tableEntries < 1)
        return QImage();

    const QFont font = legendFont();
    const QFontMetrics metrics(font);
    const QStringList texts = labels(scale);
    int labelWidth = 0;
    for (const QString &text : texts)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(text));
    const int titleHeight = metrics.height() + 4;
    const int width = std::max(padding + barWidth + tickLength + labelGap + labelWidth + padding,
                               padding + metrics.horizontalAdvance(scale.title()) + padding);
    // Half a line above and below the bar leaves room for the end labels.
    const int barTop = padding + titleHeight + metrics.height() / 2;
    const int height = barTop + barHeight + metrics.height() / 2 + padding;

    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and the translucent panel is blended over them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(image.rect(), panelColour);
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(QRect(padding, padding, width - 2 * padding, titleHeight),
                     Qt::AlignLeft | Qt::AlignTop, scale.title());

    // One row of the bar per pixel, maximum at the top.
    for (int row = 0; row <= barHeight; ++row) {
        // Both ends count, so there are 151 rows: row 0 takes the last entry and row 150 entry 0.
        // With 256 entries, row 75 gives 127.5, rounded to 128.
        const double fraction = 1.0 - double(row) / barHeight;
        const int entry = int(std::lround(fraction * (tableEntries - 1)));
        painter.setPen(shownColour(table, entry));
        painter.drawLine(padding, barTop + row, padding + barWidth - 1, barTop + row);
    }
    painter.setPen(textColour);
    // The outline covers one pixel more than the given width and height, so it lies just outside
    // the bar.
    painter.drawRect(padding - 1, barTop - 1, barWidth + 1, barHeight + 2);

    const int tickX = padding + barWidth;
    for (int k = 0; k < labelCount; ++k) {
        // Multiplying before dividing keeps the rounding below one pixel: the offsets are 0, 37,
        // 75, 112 and 150.
        const int y = barTop + k * barHeight / (labelCount - 1);
        painter.drawLine(tickX, y, tickX + tickLength - 1, y);
        const QRect labelRect(tickX + tickLength + labelGap, y - metrics.height() / 2,
                              labelWidth, metrics.height());
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, texts[k]);
    }
    return image;
}
