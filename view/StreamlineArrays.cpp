/*
 * Keeps the line strips in step with the streamline objects and measures how far the lines overrun
 * the field's sides. Each update compares the stored sources with the current lines, and rebuilds
 * strips and overhang together where they differ, so the two describe the same lines.
 */
#include "view/StreamlineArrays.h"

#include "streamlines/EvenStreamlines.h"
#include "streamlines/SeededStreamlines.h"

namespace {

// How far x runs beyond [0, across].
double beyond(double x, double across)
{
    // For across = 1, -0.25 gives 0.25, 1.5 gives 0.5, and anything inside gives 0.
    return std::max(0.0, std::max(-x, x - across));
}

} // namespace

void StreamlineArrays::update(const SeededStreamlines &seeded, const EvenStreamlines &even, double texelsAcross)
{
    const QVector<Vector3> *families[2] = {&seeded.eulerPoints(), &seeded.rk2Points()};
    const bool changed[2] = {updateFamily(seeded.eulerPoints(), seeded.eulerLineStarts(), eulerSource, eulerStrips),
                             updateFamily(seeded.rk2Points(), seeded.rk2LineStarts(), rk2Source, rk2Strips)};
    for (int family = 0; family < 2; ++family) {
        if (!changed[family])
            continue;
        // Starting from 0 lets the overhang shrink when lines are removed.
        seededOverhang[family] = 0.0;
        for (const Vector3 &point : *families[family])
            seededOverhang[family] = std::max(seededOverhang[family], beyond(point.x, 1.0));
    }
    const QList<QVector<QPointF>> &lines = even.lines();
    if (!lines.isSharedWith(evenSource) || texelsAcross != evenTexelsAcross) {
        evenSource = lines;
        evenStrips.build(lines, 0.0f);
        evenTexelsAcross = texelsAcross;
        double texels = 0.0;
        for (const QVector<QPointF> &line : lines)
            for (const QPointF &point : line)
                texels = std::max(texels, beyond(point.x(), texelsAcross));
        // Texels become view units: 5 beyond a width of 100 give 0.05.
        evenOverhang = texelsAcross > 0.0 ? texels / texelsAcross : 0.0;
    }
}

bool StreamlineArrays::updateFamily(const QVector<Vector3> &points, const QVector<int> &lineStarts,
                                    SeededSource &source, LineStrips &strips)
{
    if (points.isSharedWith(source.points) && lineStarts.isSharedWith(source.lineStarts))
        return false;
    // Storing both is what makes the next call's sharing test succeed.
    source.points = points;
    source.lineStarts = lineStarts;
    strips.build(points, lineStarts);
    return true;
}
