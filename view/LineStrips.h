#pragma once

#include <QVector>

#include "common/Vector3.h"

// Draws a family of polylines stored back to back in one point array as GL
// line strips through a client-side vertex array, one draw call per line.
//
// lineStarts begins with 0; line k runs from point lineStarts[k] up to, not
// including, point lineStarts[k + 1], so n entries make n - 1 lines and the
// points after the last entry belong to no line yet. A line whose range does
// not lie within points is skipped. The colour (red, green, blue in 0..1) is
// set after the vertex array is in place. Nothing is drawn, and no state is
// touched, when points is empty. Needs the GL context current.
void drawLineStrips(const QVector<Vector3> &points, const QVector<int> &lineStarts,
                    float red, float green, float blue);
