#pragma once

#include "view/FlowWidget.h"

#include "dataset/Dataset.h"

#include <QColor>
#include <QPointF>
#include <memory>
#include <string>
#include <vector>

#include "DatasetFiles.h"

// A dataset written by files into a temporary folder and loaded, with its
// console output swallowed. Fails the calling test (returns null) when the
// load fails.
std::unique_ptr<Dataset> loadDataset(const DatasetFiles &files);

// Files of a dimX x dimY grid over the unit square with a uniform velocity
// and scalarChannels data channels, scalar k at node (i, j) = k + i + 2 j.
DatasetFiles uniformFlowFiles(int dimX, int dimY, float velocityX, float velocityY,
                              int scalarChannels = 0, bool yFastest = false);

// 512 RGBA entries: entry k is (k / 511, 0.25, 1 - k / 511, 1).
std::vector<float> rampTransferTable();
// The colour rampTransferTable gives a normalised value.
QColor rampColour(float value);

// One frame read back from the view's back buffer; rows run bottom-up as in GL.
struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    // The matrices the frame was drawn with.
    double projection[16] = {};
    double modelView[16] = {};

    QColor pixel(int x, int y) const;           // window pixel, y from the bottom
    QColor atView(double x, double y) const;    // view position, unit square filling the frame
    bool lit(int x, int y) const;               // brighter than mid grey in any channel

    // Where view position (x, y) lands in the window (pixels, y from the
    // bottom), through the frame's projection: zoomed, mirrored or not square.
    QPointF toWindow(double x, double y) const;
    // The pixel under view position (x, y), through the projection.
    QColor shownAt(double x, double y) const;
    // Whether view position (x, y) lies at least margin pixels inside the window.
    bool showsInside(double x, double y, double margin) const;
    // A view direction as it points on the screen (unit length, y up).
    QPointF onScreen(QPointF viewDirection) const;
};

bool coloursClose(const QColor &a, const QColor &b, int tolerance);

// A FlowWidget shown at 640 x 640 whose frames stay in the back buffer, so
// they can be read back; it keeps the datasets it was given alive.
class ShownView
{
public:
    explicit ShownView(FlowWidget *view = nullptr);
    ~ShownView();

    FlowWidget &view() { return *widget; }
    // Loads the files into the view (console output swallowed); false on failure.
    bool load(const DatasetFiles &files);
    Dataset *lastDataset() { return datasets.empty() ? nullptr : datasets.back().get(); }
    void uploadRampTable();
    // Draws one frame (its console output swallowed) and reads it back.
    Frame render();
    // Reads the back buffer as it is.
    Frame readBack();

private:
    FlowWidget *widget;
    std::vector<std::unique_ptr<Dataset>> datasets;
};

// Sends one wheel event of angle eighths of a degree (120 per notch) at the
// view's centre, or at the given window position.
void turnWheel(FlowWidget &view, int angle);
void turnWheelAt(FlowWidget &view, const QPointF &position, int angle);
// Turns the wheel notch by notch: steps away from the user when positive.
void turnWheelSteps(FlowWidget &view, int steps);

// How often pattern matches in text.
int countMatches(const std::string &text, const QString &pattern);

// The value a read-out ends with for the named channel ("Data 1 = 12.5" ->
// 12.5); NaN when the text has no such part.
double channelValueIn(const QString &text, const QString &name);

// Texture filtering of data texture entry's texels at view position (x, y),
// as GL_LINEAR does it with texel c drawn at view x = c / (width - 1).
float filteredDataTexel(const FlowWidget &view, int entry, double x, double y);

// Decoded glyph direction of the vector texels at view position (x, y),
// nearest texel: (1 - 2G, 2R - 1), normalised.
QPointF decodedDirection(const FlowWidget &view, double x, double y);

// True when the arrow drawn at window position centre (pixels) points along
// the unit direction (window x right, y up): more of it lies a quarter of
// the glyph size ahead of the centre (the arrow head) than behind (the shaft).
bool arrowPointsAlong(const Frame &frame, QPointF centre, QPointF direction, int glyphSize);
// Lit pixels on the segment of half length halfLength across direction at point.
int litAcross(const Frame &frame, QPointF point, QPointF direction, double halfLength);
