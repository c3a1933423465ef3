#pragma once

#include <QPointF>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "common/Vector3.h"
#include "streamlines/SeededStreamlines.h"

class Dataset;
struct DatasetFiles;

// A dataset written to a temporary folder, loaded through Dataset::load, with
// the node-position channels the view adds, and a SeededStreamlines reset on
// its velocity and position channels.
class LoadedField
{
public:
    explicit LoadedField(const DatasetFiles &files);
    ~LoadedField();

    bool isLoaded() const { return loaded; }
    Dataset &data() { return *dataset; }
    SeededStreamlines seeded;
    int positionXSlot = -1;     // dataset slots of the node-position channels
    int positionYSlot = -1;

    // World position of a view point and back (x, 1 - y normalised).
    Vector3 toWorld(const Vector3 &view) const;
    Vector3 toView(const Vector3 &world) const;

private:
    QTemporaryDir folder;
    std::unique_ptr<Dataset> dataset;
    bool loaded = false;
};

// Uniform grid over [x0, x1] x [y0, y1] with n x m nodes and velocity(x, y).
DatasetFiles analyticField(int n, int m, float x0, float x1, float y0, float y1,
                           std::function<Vector3(float x, float y)> velocity, bool yFastest = false);
// Solid-body rotation (-y, x) about the origin on [-1, 1] x [-1, 1], n x m nodes.
DatasetFiles rotationField(int n, int m);

// Vector texels for W x H texels, each record R, G, B encoding the direction
// (dx, dy) in texel space (not normalised here) and the speed.
struct TexelField
{
    int width = 0;
    int height = 0;
    std::vector<float> texels;
    static TexelField make(int width, int height,
                           std::function<QPointF(double x, double y)> direction,
                           std::function<float(double x, double y)> speed);
    // Unit circles around (cx, cy), speed = radius.
    static TexelField circles(int width, int height, double cx, double cy);
    void set(int column, int row, float r, float g, float b);
};

// One polyline of a seeded family.
QVector<Vector3> seededLine(const QVector<Vector3> &points, const QVector<int> &starts, int line);
