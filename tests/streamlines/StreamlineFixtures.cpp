/*
 * Builds the inputs for the streamline tests in two forms. Analytic velocities become grid files,
 * which are written to a temporary folder, loaded as a dataset and handed to the seeded tracer
 * through the first two channels. Directions given in texel space go straight into a raw texel
 * array instead, with no dataset involved. The remaining helpers convert between view and world
 * points and cut single lines out of a traced family.
 */
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"

#include "StreamlineFixtures.h"

#include <cmath>

#include "ConsoleCapture.h"
#include "DatasetFiles.h"

LoadedField::LoadedField(const DatasetFiles &files)
    : dataset(new Dataset)
{
    // Loading reports progress on the console; keep it out of the test log.
    ConsoleCapture quiet;
    const QString gridPath = files.write(folder.filePath("field"));
    loaded = DatasetLoader::load(*dataset, gridPath.toStdString(), false);
    // On failure the slots stay -1 and the tracer is never reset, so tests check isLoaded() first.
    if (!loaded)
        return;
    positionXSlot = dataset->createPositionChannel(0);
    positionYSlot = dataset->createPositionChannel(1);
    seeded.reset(dataset->getChannel(0), dataset->getChannel(1));
}

LoadedField::~LoadedField()
{
    ConsoleCapture quiet;
    // Released here because members are destroyed after this body, when the capture has already
    // ended.
    dataset.reset();
}

Vector3 LoadedField::toWorld(const Vector3 &view) const
{
    return dataset->getGrid()->denormalisePosition(Vector3(view.x, 1.0f - view.y, view.z));
}

Vector3 LoadedField::toView(const Vector3 &world) const
{
    Vector3 n = dataset->getGrid()->normalisePosition(world);
    n.y = 1.0f - n.y;
    return n;
}

DatasetFiles analyticField(int n, int m, float x0, float x1, float y0, float y1,
                           std::function<Vector3(float x, float y)> velocity, bool yFastest)
{
    DatasetFiles files;
    files.dimX = n;
    files.dimY = m;
    files.yFastest = yFastest;
    // Dividing by n - 1 puts nodes on both ends, so n must be at least 2: five nodes over [-1, 1]
    // lie 0.5 apart.
    for (int i = 0; i < n; ++i)
        files.xs.push_back(x0 + (x1 - x0) * float(i) / float(n - 1));
    for (int j = 0; j < m; ++j)
        files.ys.push_back(y0 + (y1 - y0) * float(j) / float(m - 1));
    // The lambda captures copies because it outlives this function inside the returned files.
    const std::vector<float> xs = files.xs;
    const std::vector<float> ys = files.ys;
    files.record = [xs, ys, velocity](int i, int j) {
        const Vector3 v = velocity(xs[i], ys[j]);
        return std::vector<float>{v.x, v.y, 0.0f};
    };
    return files;
}

DatasetFiles rotationField(int n, int m)
{
    return analyticField(n, m, -1.0f, 1.0f, -1.0f, 1.0f, [](float x, float y) { return Vector3(-y, x, 0.0f); });
}

TexelField TexelField::make(int width, int height,
                            std::function<QPointF(double x, double y)> direction,
                            std::function<float(double x, double y)> speed)
{
    TexelField field;
    field.width = width;
    field.height = height;
    field.texels.assign(std::size_t(width) * height * 3, 0.0f);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const QPointF d = direction(c, r);
            const double length = std::hypot(d.x(), d.y());
            const double ux = length > 0 ? d.x() / length : 0.0;
            const double uy = length > 0 ? d.y() / length : 0.0;
            // Direction (0, 2) has unit vector (0, 1) and is stored as R 1, G 0.5; a zero
            // direction gives 0.5 in both.
            field.set(c, r, float(0.5 + 0.5 * uy), float(0.5 - 0.5 * ux), speed(c, r));
        }
    }
    return field;
}

TexelField TexelField::circles(int width, int height, double cx, double cy)
{
    return make(width, height,
                [cx, cy](double x, double y) { return QPointF(-(y - cy), x - cx); },
                [cx, cy](double x, double y) { return float(std::hypot(x - cx, y - cy)); });
}

void TexelField::set(int column, int row, float r, float g, float b)
{
    float *record = &texels[(std::size_t(row) * width + column) * 3];
    record[0] = r;
    record[1] = g;
    record[2] = b;
}

QVector<Vector3> seededLine(const QVector<Vector3> &points, const QVector<int> &starts, int line)
{
    return points.mid(starts[line], starts[line + 1] - starts[line]);
}
