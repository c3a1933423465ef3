#pragma once

#include <QList>

#include <algorithm>
#include <QPointF>
#include <QVector>

#include "common/Vector3.h"
#include "view/LineStrips.h"

class EvenStreamlines;
class SeededStreamlines;

// The vertex arrays the view draws its streamlines from: the Euler and RK2
// families of clicked streamlines (view coordinates) and the evenly spaced
// lines (texel units, depth 0, scaled into view coordinates when drawn).
//
// update() rebuilds the array of a family only when its lines are no longer
// those the array was built from. It keeps those lines as copies that share
// their data with the streamline objects; Qt's containers give up the sharing
// on every change, so lines that still share their data are unchanged, and
// telling costs one pointer comparison a frame.
class StreamlineArrays
{
public:
    // Rebuilds the arrays of the families whose lines changed. Whether the
    // picture changed is not its business: every change of the lines already
    // tells the view (FlowWidget::pictureChanged).
    // texelsAcross: the field's width in texel units (texels per row less one).
    void update(const SeededStreamlines &seeded, const EvenStreamlines &even, double texelsAcross);

    // How far (view units) the lines reach beyond the field's left or right
    // side at most: lines that cross a globe's seam go on beyond it.
    double overhang() const { return std::max(seededOverhang[0], std::max(seededOverhang[1], evenOverhang)); }

    const LineStrips &euler() const { return eulerStrips; }
    const LineStrips &rk2() const { return rk2Strips; }
    const LineStrips &even() const { return evenStrips; }

private:
    // Lines drawn, stored back to back, as the seeded families keep them.
    struct SeededSource
    {
        QVector<Vector3> points;
        QVector<int> lineStarts;
    };

    // True when the family's lines changed.
    static bool updateFamily(const QVector<Vector3> &points, const QVector<int> &lineStarts,
                             SeededSource &source, LineStrips &strips);

    SeededSource eulerSource;
    SeededSource rk2Source;
    QList<QVector<QPointF>> evenSource;
    LineStrips eulerStrips;
    LineStrips rk2Strips;
    LineStrips evenStrips;
    double seededOverhang[2] = {0.0, 0.0};   // Euler, RK2
    double evenOverhang = 0.0;
    double evenTexelsAcross = 0.0;          // what evenOverhang was measured with
};
