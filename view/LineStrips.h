#pragma once

#include <QList>
#include <QPointF>
#include <QVector>

#include "common/Vector3.h"

// One family of polylines as a single vertex array, drawn as GL line strips
// with one call.
//
// Only lines of two or more points become strips. A line of fewer points
// draws nothing anyway, and some drivers (Mesa's software renderer among
// them) drop the primitives that follow an empty strip, so such lines are
// left out when the array is built, not skipped while drawing.
//
// The array is built once for a set of lines and drawn as often as needed;
// building is free of GL.
class LineStrips
{
public:
    // Lines stored back to back: lineStarts begins with 0 and line k runs from
    // point lineStarts[k] up to, not including, point lineStarts[k + 1], so n
    // entries make n - 1 lines and points after the last entry belong to no
    // line yet. A line whose range does not lie within points is left out.
    // The points themselves become the vertex array (shared, not copied).
    void build(const QVector<Vector3> &points, const QVector<int> &lineStarts);
    // Separate lines of 2D points, each point becoming vertex (x, y, depth).
    void build(const QList<QVector<QPointF>> &lines, float depth);
    void clear();

    bool isEmpty() const { return counts.isEmpty(); }
    int stripCount() const { return counts.size(); }
    // Vertices in each strip; every count is at least 2.
    const QVector<int> &stripCounts() const { return counts; }

    // Draws every strip in the opaque colour (red, green, blue in 0..1) from a
    // client-side vertex array, through the current matrices. Draws nothing
    // and touches no GL state when there is no strip. Needs the GL context
    // current; works without GLEW's entry points too.
    void draw(float red, float green, float blue) const;

private:
    void addStrip(int first, int count);

    QVector<Vector3> vertexArray;
    QVector<int> firsts;        // first vertex of each strip
    QVector<int> counts;        // vertices of each strip, at least 2
};
