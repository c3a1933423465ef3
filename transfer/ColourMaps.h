#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

// One control point of a stored colour map: the editor column it sits on
// (0..511; the colour-table entry that shows the map at value column / 511)
// and its 8-bit colour.
struct ColourMapPoint
{
    int column;
    int red, green, blue;
};

// A colour map turned into the editor's control points: positions along the
// editor's x axis (pixels, 0..512, ascending) and one colour each.
struct ColourMapStops
{
    QVector<double> positions;
    QVector<QColor> colours;

    // The colour the editor's straight segments give at x (pixels), with the
    // end colours beyond the ends.
    QColor colourAt(double x) const;
};

// The colour-map presets: published colour tables (see ColourMapTables.cpp
// for where each one comes from) stored as control points, so few that the
// editor's linear ramp between them stays within 2/255 of the published
// table in every channel. Names follow the plotting libraries, and so does
// the suffix "_r" for a reversed map.
class ColourMaps
{
public:
    // The presets in the order the selector lists them.
    static QStringList names();
    // "viridis" or "viridis_r": the preset and whether it is reversed.
    // False for a name that is no preset.
    static bool parse(const QString &text, QString *name, bool *reversed);
    // The preset's control points for the editor: the map at value v lies at
    // x = v * 511 (table entry v * 511, where the colour-coding shader looks
    // it up), and the last point on the right edge x = 512, so that its
    // segment covers the last table entry. Empty for an unknown name.
    static ColourMapStops stops(const QString &name, bool reversed);
};
