#pragma once

#include "dataset/MapLineSource.h"
#include "view/MapLinePlacement.h"

#include <memory>

class MapLines;

// The coastlines and national borders a map view draws over its picture:
// whether each is shown, the lines of each detail as they were loaded (each
// detail once, when first needed), and their placement for the part of the
// field in sight at the detail its scale calls for (MapLinePlacement). Needs
// no GL.
//
// Coastlines are shown by default, borders not. Without a source, or where
// the source has no detail of a kind installed, nothing of that kind is drawn
// and the console is told once: "- No coastlines drawn: the GSHHG shorelines
// are not installed (Debian package gmt-gshhg-low)." (borders alike).
class MapOverlay
{
public:
    MapOverlay() { kinds[0].shown = true; }

    void setSource(std::shared_ptr<const MapLineSource> lineSource);
    bool hasSource() const { return source != nullptr; }

    void setCoastlinesShown(bool shown) { kinds[0].shown = shown; }
    void setBordersShown(bool shown) { kinds[1].shown = shown; }
    bool coastlinesShown() const { return kinds[0].shown; }
    bool bordersShown() const { return kinds[1].shown; }

    // Places the shown kinds for a field spanning field (degrees; periodic:
    // one turn from its west edge) with visible in sight at degreesPerPixel.
    // True when what is to be drawn changed since the last call.
    bool update(const MapLinePlacement::Box &field, bool periodic, const MapLinePlacement::Box &visible,
                double degreesPerPixel);
    // What update placed for a kind; empty when it is not shown.
    const MapLinePlacement &placed(MapLineSource::Kind kind) const { return kinds[int(kind)].placement; }
    // The detail update last chose for a kind; -1 for none.
    int shownDetail(MapLineSource::Kind kind) const { return kinds[int(kind)].placedDetail; }

private:
    struct KindState
    {
        bool shown = false;
        bool askedInstalled = false;
        unsigned installed = 0;
        bool toldMissing = false;
        std::shared_ptr<const MapLines> loaded[MapLineSource::detailCount];
        bool failed[MapLineSource::detailCount] = {};
        MapLinePlacement placement;
        // What the placement was made for.
        int placedDetail = -1;
        int placedBins[4] = {0, 0, -1, -1};     // first and last bin column and row in sight
        MapLinePlacement::Box placedField{0, 0, 0, 0};
        bool placedPeriodic = false;
    };

    bool updateKind(MapLineSource::Kind kind, const MapLinePlacement::Box &field, bool periodic,
                    const MapLinePlacement::Box &visible, double degreesPerPixel);
    const MapLines *linesOf(MapLineSource::Kind kind, int detail);

    std::shared_ptr<const MapLineSource> source;
    KindState kinds[2];     // [0] coastlines, [1] borders
};
