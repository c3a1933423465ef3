#pragma once

#include "view/FlowWidget.h"

#include "dataset/Dataset.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <memory>
#include <string>

// A map view for frame tests: a longitude-latitude dataset of columns x rows
// nodes spanning [west, east] x [south, north] (a uniform eastward wind and a
// scalar growing eastward), shown in a view of the given size with dark blue
// colours and the GSHHG files read in the test's own process.
class MapView
{
public:
    MapView(int width, int height);
    ~MapView();

    bool load(double west, double east, double south, double north, int columns, int rows, bool geographic = true);
    FlowWidget &view() { return *widget; }
    Dataset *dataset() { return shown.get(); }
    // Draws a frame and returns it as the screenshot writes it; what the
    // view wrote to standard output meanwhile is added to console.
    QImage frame(std::string *console = nullptr);
    // Where world position (lon, lat) lands in the frame, pixels from the top left.
    QPointF pixelOf(double lon, double lat) const;
    // Pixels of the coastline colour within radius pixels of position.
    static int coastPixelsNear(const QImage &image, const QPointF &position, int radius);
    static int coastPixels(const QImage &image, const QRect &area);
    // A frame written for a person to look at, when ONDREVO_FRAME_DIR names a folder.
    static void keep(const QImage &image, const QString &name);

private:
    FlowWidget *widget;
    std::unique_ptr<Dataset> shown;
    QString folder;
};
