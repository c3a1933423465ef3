/*
 * Builds a synthetic dataset on disk, reads it back through DatasetLoader into a FlowWidget, and
 * turns drawn frames into images whose coastline pixels can be counted. The constructor shows the
 * widget, makes its context current and hands it the map lines. dataset() stays null until load()
 * has succeeded. load() and frame() write into one temporary folder shared by every view of the
 * process.
 */
#include "MapView.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

#include "ConsoleCapture.h"
#include "DatasetFiles.h"
#include "formats/gshhg/GshhgFiles.h"
#include "reader/DatasetLoader.h"

namespace {

QTemporaryDir &folderForFiles()
{
    // Created on first use and removed at process exit, so the files outlast the view that wrote
    // them.
    static QTemporaryDir dir;
    return dir;
}

bool coastColoured(QRgb pixel)
{
    // Red 0xF2 is 242, so 218 and up passes; the table load() uploads stops at red 0.2, about 51,
    // and cannot be taken for coast.
    return std::abs(qRed(pixel) - 0xF2) <= 24 && std::abs(qGreen(pixel) - 0xE6) <= 24
           && std::abs(qBlue(pixel) - 0xB8) <= 24;
}

} // namespace

MapView::MapView(int width, int height)
    : widget(new FlowWidget)
{
    widget->resize(width, height);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
        qWarning("The view was not exposed.");
    widget->makeCurrent();
    widget->setMapLineSource(std::make_shared<GshhgFiles>());
}

MapView::~MapView()
{
    // Runs before the members are destroyed, so the dataset is still there while the widget goes.
    delete widget;
}

bool MapView::load(double west, double east, double south, double north, int columns, int rows, bool geographic)
{
    std::vector<float> xs(static_cast<size_t>(columns));
    std::vector<float> ys(static_cast<size_t>(rows));
    // Both ends are nodes: -180 to 180 in 5 columns gives -180, -90, 0, 90, 180. Fewer than 2
    // columns or rows would divide by zero.
    for (int i = 0; i < columns; ++i)
        xs[size_t(i)] = float(west + (east - west) * i / (columns - 1));
    for (int j = 0; j < rows; ++j)
        ys[size_t(j)] = float(south + (north - south) * j / (rows - 1));
    DatasetFiles files = DatasetFiles::rectilinear(xs, ys);
    files.scalarChannels = 1;
    files.record = [columns](int i, int) { return std::vector<float>{5.0f, 0.0f, 0.0f, float(i) / columns}; };
    // Numbers the files across all views, so no load overwrites those of an earlier one.
    static int count = 0;
    const QString base = folderForFiles().path() + QStringLiteral("/map%1").arg(++count);
    const QString grid = files.write(base);
    auto dataset = std::make_unique<Dataset>();
    ConsoleCapture quiet;
    if (!DatasetLoader::load(*dataset, grid.toStdString(), false))
        return false;
    dataset->setGeographic(geographic);
    widget->makeCurrent();
    if (!widget->loadData(dataset.get()))
        return false;
    std::vector<float> table(512 * 4);
    for (int k = 0; k < 512; ++k) {
        table[size_t(4 * k)] = 0.05f + 0.15f * k / 511.0f;
        table[size_t(4 * k + 1)] = 0.15f;
        table[size_t(4 * k + 2)] = 0.45f;
        table[size_t(4 * k + 3)] = 1.0f;
    }
    widget->loadTransferTexture(table.data());
    // The previous dataset is released only here, after the widget has taken the new one.
    shown = std::move(dataset);
    return true;
}

QImage MapView::frame(std::string *console)
{
    const QString name = folderForFiles().path() + QStringLiteral("/frame.png");
    // Without this a failed screenshot would return the previous frame instead of a null image.
    QFile::remove(name);
    {
        ConsoleCapture quiet;
        widget->saveScreenshot(name.toStdString(), true);
        if (console)
            *console += quiet.out();
    }
    return QImage(name).convertToFormat(QImage::Format_RGB32);
}

QPointF MapView::pixelOf(double lon, double lat) const
{
    const ViewFraming &framing = widget->getFraming();
    return framing.viewToWindow(framing.worldToView(QPointF(lon, lat)));
}

int MapView::coastPixelsNear(const QImage &image, const QPointF &position, int radius)
{
    // The area is a square, not a disc, with both corners included: radius 3 covers 7 x 7 pixels.
    const QPoint centre(int(position.x()), int(position.y()));
    return coastPixels(image, QRect(centre - QPoint(radius, radius), centre + QPoint(radius, radius)));
}

int MapView::coastPixels(const QImage &image, const QRect &area)
{
    int found = 0;
    // An area wholly off the image leaves an empty rectangle, and the count is 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            found += coastColoured(image.pixel(x, y)) ? 1 : 0;
    return found;
}

void MapView::keep(const QImage &image, const QString &name)
{
    const QByteArray folder = qgetenv("ONDREVO_FRAME_DIR");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
}
