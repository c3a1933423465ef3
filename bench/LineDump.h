#pragma once

#include <QList>
#include <QPointF>
#include <QVector>
#include <string>

// Writes evenly spaced streamlines as text, so other programs can compare
// them: a first line "# W H time_ms" (the field's texel size and the time of
// the placement), then one point "x y" per line in texel units, with a blank
// line between streamlines. Rejected candidates (lines without points) are
// left out.
class LineDump
{
public:
    // False, with a line on standard error, when the file cannot be written.
    static bool write(const std::string &path, const QList<QVector<QPointF>> &lines,
                      int width, int height, double millis);
};
