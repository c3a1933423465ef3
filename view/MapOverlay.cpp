/*
 * Keeps one placement of lines for coastlines and one for borders, and tells the caller through
 * update() whether either changed. For each kind, updateKind() chooses a detail, gets its lines
 * from linesOf(), which loads them on first use, and places them again only when the inputs
 * recorded at the last placement differ. Without a source from setSource() nothing is placed.
 */
#include "view/MapOverlay.h"

#include "dataset/MapLines.h"

#include <cmath>
#include <iostream>

void MapOverlay::setSource(std::shared_ptr<const MapLineSource> lineSource)
{
    source = std::move(lineSource);
    for (KindState &state : kinds) {
        // Only the shown flag survives: installed details, loaded lines and failures belong to the
        // old source.
        const bool shown = state.shown;
        state = KindState();
        state.shown = shown;
    }
}

bool MapOverlay::update(const MapLinePlacement::Box &field, bool periodic, const MapLinePlacement::Box &visible,
                        double degreesPerPixel)
{
    // Both results are stored first, since || on the calls themselves would skip the borders
    // whenever the coastlines changed.
    const bool coastlines = updateKind(MapLineSource::Kind::Coastlines, field, periodic, visible, degreesPerPixel);
    const bool borders = updateKind(MapLineSource::Kind::Borders, field, periodic, visible, degreesPerPixel);
    return coastlines || borders;
}

bool MapOverlay::updateKind(MapLineSource::Kind kind, const MapLinePlacement::Box &field, bool periodic,
                            const MapLinePlacement::Box &visible, double degreesPerPixel)
{
    KindState &state = kinds[int(kind)];
    int detail = -1;
    if (state.shown && source) {
        if (!state.askedInstalled) {
            state.installed = source->installedDetails(kind);
            state.askedInstalled = true;
        }
        detail = MapLinePlacement::detailFor(degreesPerPixel, state.installed);
        if (detail < 0 && !state.toldMissing) {
            state.toldMissing = true;
            std::cout << (kind == MapLineSource::Kind::Coastlines
                              ? "- No coastlines drawn: the GSHHG shorelines are not installed"
                              : "- No borders drawn: the GSHHG borders are not installed")
                      << " (Debian package gmt-gshhg-low)." << std::endl;
        }
    }
    const MapLines *lines = detail >= 0 ? linesOf(kind, detail) : nullptr;
    // Hidden, not installed and unreadable lines all end here. Only the call that drops an
    // existing placement reports a change; later ones return false.
    if (!lines) {
        const bool changed = state.placedDetail >= 0;
        state.placement = MapLinePlacement();
        state.placedDetail = -1;
        return changed;
    }
    // The placement holds whole bins: it is made again only when another
    // bin comes into sight or goes out of it.
    const double size = lines->binDegrees();
    // Floor, not a plain cast, keeps the bins on both sides of zero apart: with 10-degree bins, -5
    // to 25 gives bins -1 and 2, so -10 to 30 is placed.
    const int bins[4] = {int(std::floor(visible.west / size)), int(std::floor(visible.east / size)),
                         int(std::floor(visible.south / size)), int(std::floor(visible.north / size))};
    const bool same = detail == state.placedDetail && periodic == state.placedPeriodic
                      && std::equal(bins, bins + 4, state.placedBins) && field.west == state.placedField.west
                      && field.east == state.placedField.east && field.south == state.placedField.south
                      && field.north == state.placedField.north;
    if (same)
        return false;
    // The whole bins in sight, so that a placement serves until the sight leaves them.
    const MapLinePlacement::Box binsInSight{bins[0] * size, (bins[1] + 1) * size, bins[2] * size,
                                            (bins[3] + 1) * size};
    state.placement.place(*lines, field, periodic, binsInSight);
    state.placedDetail = detail;
    state.placedPeriodic = periodic;
    std::copy(bins, bins + 4, state.placedBins);
    state.placedField = field;
    return true;
}

const MapLines *MapOverlay::linesOf(MapLineSource::Kind kind, int detail)
{
    KindState &state = kinds[int(kind)];
    if (state.loaded[detail])
        return state.loaded[detail].get();
    // A failed read is remembered, so the error is printed once and not on every update.
    if (state.failed[detail])
        return nullptr;
    auto lines = std::make_shared<MapLines>();
    std::string error;
    if (!source->load(kind, MapLineSource::Detail(detail), *lines, error)) {
        state.failed[detail] = true;
        std::cerr << "+ Cannot read the " << (kind == MapLineSource::Kind::Coastlines ? "coastlines" : "borders")
                  << ": " << error << std::endl;
        return nullptr;
    }
    // The state keeps ownership of the lines; setSource() lets go of them, so the returned pointer
    // must not be kept across it.
    state.loaded[detail] = lines;
    return lines.get();
}
