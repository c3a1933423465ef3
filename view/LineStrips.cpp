/*
 * Turns polylines into one vertex array with a first index and a count per strip, then draws them
 * in a single pass. Both build overloads clear the old content and pass each candidate line
 * through addStrip, so firsts and counts stay parallel.
 */
#include <GL/glew.h>

#include "view/LineStrips.h"

void LineStrips::build(const QVector<Vector3> &points, const QVector<int> &lineStarts)
{
    clear();
    for (int line = 1; line < lineStarts.size(); ++line) {
        const int first = lineStarts[line - 1];
        const int end = lineStarts[line];
        // GL would read past the array for a range outside it.
        if (first < 0 || end > points.size())
            continue;
        // Starts 0, 3, 4, 9 give strips (0, 3) and (4, 5); the one-point line between them is
        // dropped, as is a negative count from decreasing starts.
        addStrip(first, end - first);
    }
    if (!counts.isEmpty())
        vertexArray = points;
}

void LineStrips::build(const QList<QVector<QPointF>> &lines, float depth)
{
    clear();
    int total = 0;
    for (const QVector<QPointF> &line : lines)
        total += line.size() >= 2 ? line.size() : 0;
    vertexArray.reserve(total);
    for (const QVector<QPointF> &line : lines) {
        if (line.size() < 2)
            continue;
        // Taken before the points are appended, so the current size is the index of this line's
        // first vertex.
        addStrip(vertexArray.size(), line.size());
        for (const QPointF &point : line)
            vertexArray.append(Vector3(float(point.x()), float(point.y()), depth));
    }
}

void LineStrips::clear()
{
    vertexArray.clear();
    firsts.clear();
    counts.clear();
}

void LineStrips::addStrip(int first, int count)
{
    if (count < 2)
        return;
    firsts.append(first);
    counts.append(count);
}

void LineStrips::draw(float red, float green, float blue) const
{
    if (counts.isEmpty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL reads straight from this memory during the draw calls, so vertexArray must not change
    // before they return.
    glVertexPointer(3, GL_FLOAT, 0, vertexArray.constData());
    glColor4f(red, green, blue, 1.0f);
    // glMultiDrawArrays is GL 1.4; before GLEW is set up only GL 1.1 is there.
    if (glMultiDrawArrays != nullptr) {
        glMultiDrawArrays(GL_LINE_STRIP, firsts.constData(), counts.constData(), GLsizei(counts.size()));
    } else {
        for (int strip = 0; strip < counts.size(); ++strip)
            glDrawArrays(GL_LINE_STRIP, firsts[strip], counts[strip]);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
