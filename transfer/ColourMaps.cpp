/*
 * Looks up colour maps in a fixed table of control points and turns them into stops on the
 * editor's horizontal axis, from 0 to 512. parse() splits a text into the base name and reversed
 * flag that stops() takes, and colourAt() interpolates linearly between the resulting stops. An
 * unknown name makes parse() return false and stops() return an empty result.
 */
#include "transfer/ColourMaps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ColourMapTables {
extern const ColourMapPoint viridis[];
extern const ColourMapPoint magma[];
extern const ColourMapPoint cividis[];
extern const ColourMapPoint coolwarm[];
extern const ColourMapPoint gray[];
extern const ColourMapPoint turbo[];
extern const int viridisSize, magmaSize, cividisSize, coolwarmSize, graySize, turboSize;
} // namespace ColourMapTables

namespace {

const int lastColumn = 511;     // the column of value 1
const double rightEdge = 512;   // the editor's width in pixels
const QString reversedSuffix = QStringLiteral("_r");

struct StoredMap
{
    const char *name;
    const ColourMapPoint *points;
    // A pointer, since the count is defined in another source file and its value is not available
    // here at compile time.
    const int *size;
};

const StoredMap storedMaps[] = {
    {"viridis", ColourMapTables::viridis, &ColourMapTables::viridisSize},
    {"magma", ColourMapTables::magma, &ColourMapTables::magmaSize},
    {"cividis", ColourMapTables::cividis, &ColourMapTables::cividisSize},
    {"coolwarm", ColourMapTables::coolwarm, &ColourMapTables::coolwarmSize},
    {"gray", ColourMapTables::gray, &ColourMapTables::graySize},
    {"turbo", ColourMapTables::turbo, &ColourMapTables::turboSize},
};

const StoredMap *findMap(const QString &name)
{
    for (const StoredMap &map : storedMaps)
        if (name == QLatin1String(map.name))
            return &map;
    return nullptr;
}

// Rounds and clamps to 0..255, as mix() can overshoot when its fraction is above 1.
int channelLevel(double level)
{
    return int(std::lround(std::max(0.0, std::min(255.0, level))));
}

QColor mix(const QColor &a, const QColor &b, double fraction)
{
    return QColor(channelLevel(a.red() + fraction * (b.red() - a.red())),
                  channelLevel(a.green() + fraction * (b.green() - a.green())),
                  channelLevel(a.blue() + fraction * (b.blue() - a.blue())));
}

} // namespace

// Needs positions in strictly rising order, or the division could be by zero. Outside the stops
// the nearest end colour holds; with no stops the colour is invalid.
QColor ColourMapStops::colourAt(double x) const
{
    if (positions.isEmpty())
        return QColor();
    if (x <= positions.first())
        return colours.first();
    for (int i = 1; i < positions.size(); ++i)
        if (x <= positions[i])
            return mix(colours[i - 1], colours[i], (x - positions[i - 1]) / (positions[i] - positions[i - 1]));
    return colours.last();
}

QStringList ColourMaps::names()
{
    QStringList list;
    for (const StoredMap &map : storedMaps)
        list << QLatin1String(map.name);
    return list;
}

// "viridis_r" gives "viridis" and true. Only one suffix is removed, so "viridis_r_r" fails; on
// failure the outputs stay untouched.
bool ColourMaps::parse(const QString &text, QString *name, bool *reversed)
{
    const bool endsReversed = text.endsWith(reversedSuffix);
    const QString base = endsReversed ? text.left(text.size() - reversedSuffix.size()) : text;
    if (findMap(base) == nullptr)
        return false;
    *name = base;
    *reversed = endsReversed;
    return true;
}

ColourMapStops ColourMaps::stops(const QString &name, bool reversed)
{
    ColourMapStops stops;
    const StoredMap *map = findMap(name);
    if (map == nullptr)
        return stops;
    for (int i = 0; i < *map->size; ++i) {
        // Reversing reads the table backwards and mirrors each column, so positions still rise:
        // column 36 becomes 475.
        const ColourMapPoint &point = map->points[reversed ? *map->size - 1 - i : i];
        stops.positions.append(reversed ? lastColumn - point.column : point.column);
        stops.colours.append(QColor(point.red, point.green, point.blue));
    }
    // The table's last entry lies left of the last point's column, in the
    // segment before it: the last point moves to the edge and its colour
    // continues the segment's slope, so the entry keeps its colour.
    const int last = stops.positions.size() - 1;
    const double previous = stops.positions[last - 1];
    // For viridis, 509 and 511 give (512 - 509) / (511 - 509) = 1.5, so red goes from 251 past 253
    // to 254, and colourAt(511) still yields 253. This needs at least two points.
    const double stretch = (rightEdge - previous) / (stops.positions[last] - previous);
    stops.colours[last] = mix(stops.colours[last - 1], stops.colours[last], stretch);
    stops.positions[last] = rightEdge;
    return stops;
}
