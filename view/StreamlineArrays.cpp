/*
 * Rebuilds line strips from the streamline containers, skipping a family whose containers still
 * share their data with the copies kept at its last build.
 */
#include "view/StreamlineArrays.h"

#include "streamlines/EvenStreamlines.h"
#include "streamlines/SeededStreamlines.h"

void StreamlineArrays::update(const SeededStreamlines &seeded, const EvenStreamlines &even)
{
    updateFamily(seeded.eulerPoints(), seeded.eulerLineStarts(), eulerSource, eulerStrips);
    updateFamily(seeded.rk2Points(), seeded.rk2LineStarts(), rk2Source, rk2Strips);
    const QList<QVector<QPointF>> &lines = even.lines();
    if (!lines.isSharedWith(evenSource)) {
        evenSource = lines;
        evenStrips.build(lines, 0.0f);
    }
}

void StreamlineArrays::updateFamily(const QVector<Vector3> &points, const QVector<int> &lineStarts,
                                    SeededSource &source, LineStrips &strips)
{
    if (points.isSharedWith(source.points) && lineStarts.isSharedWith(source.lineStarts))
        return;
    // Keeping these copies forces the owner's next edit to detach into new storage, so an in-place
    // change cannot pass the sharing test above.
    source.points = points;
    source.lineStarts = lineStarts;
    strips.build(points, lineStarts);
}
