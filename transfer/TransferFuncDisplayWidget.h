#pragma once

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QVector>
#include <QWidget>

// A fixed 512 x 20 strip that previews the transfer function as a horizontal
// colour gradient over a grey checkerboard, so that transparency shows. It
// paints the editor's live colours against the points of the last
// displayTransferFunc; before the first one it shows only the checkerboard.
class TransferFuncDisplayWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 512;     // pixels
    static constexpr int kHeight = 20;     // pixels
    static constexpr int kTileSize = 20;   // checkerboard tile, four squares of half this size

    // editorHeight: the editor's height in pixels, the divisor that turns a
    // point's y into opacity 1 - y / editorHeight.
    TransferFuncDisplayWidget(int editorHeight, QWidget *parent = nullptr);

    QSize sizeHint() const override;

public slots:
    // Keeps a copy of points and the pointer to the editor's live colours (not owned).
    void displayTransferFunc(const QPolygonF &points, QVector<QColor> *colors);

signals:
    // Declared for connections by signature; the preview never emits it.
    void colorsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void renderGradient();

    QPolygonF points;
    QVector<QColor> *colors = nullptr;
    QImage gradientImage;   // null until the first notification
    int editorHeight;       // pixels
};
