#include <GL/glew.h>

#include "view/LineStrips.h"

void drawLineStrips(const QVector<Vector3> &points, const QVector<int> &lineStarts,
                    float red, float green, float blue)
{
    if (points.isEmpty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.constData());
    glColor3f(red, green, blue);
    for (int line = 1; line < lineStarts.size(); ++line) {
        const int first = lineStarts[line - 1];
        const int end = lineStarts[line];
        // GL would read past the array for a range outside it.
        if (first < 0 || end <= first || end > points.size())
            continue;
        glDrawArrays(GL_LINE_STRIP, first, end - first);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
