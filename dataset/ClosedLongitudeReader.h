#pragma once

#include "dataset/DatasetReader.h"

#include <memory>

// A map whose longitudes close the circle (LongitudeCircle::closes) shown
// with the cell across the seam: the reader of its file, with one column
// more. The grid gains a last column at the first one's longitude plus 360,
// and every channel of every timestep the values of its first column there,
// so that everything drawn, probed or traced on the grid finds the seam's
// cell like any other. Only rectilinear grids stored with x varying fastest
// are closed (every longitude-latitude reader builds those).
// Everything else is the wrapped reader's: every function of DatasetReader
// is passed on.
class ClosedLongitudeReader : public DatasetReader
{
public:
    // Whether a grid opened by a reader of a map is to be closed.
    static bool closesAround(const GridGeometry &grid, bool geographic);
    // Appends the seam's column to grid (opened by inner, closesAround).
    ClosedLongitudeReader(std::shared_ptr<DatasetReader> inner, GridGeometry &grid);

    bool open(GridGeometry &grid) override;
    int channelCount() const override { return inner->channelCount(); }
    bool hasVelocity() const override { return inner->hasVelocity(); }
    int declaredTimesteps() const override { return inner->declaredTimesteps(); }
    std::string channelName(int channel) const override { return inner->channelName(channel); }
    std::string channelUnits(int channel) const override { return inner->channelUnits(channel); }
    bool readTimestep(int timestep, std::vector<std::vector<float>> &channels) const override;
    bool readFirstTimestep(std::vector<std::vector<float>> &channels) override;
    bool readChannels(int timestep, const std::vector<int> &wanted,
                      std::vector<std::vector<float>> &channels) const override;
    bool readFirstChannels(const std::vector<int> &wanted, std::vector<std::vector<float>> &channels) override;
    std::string timestepName(int timestep) const override { return inner->timestepName(timestep); }
    std::string unreadableTimestepLine(int timestep) const override { return inner->unreadableTimestepLine(timestep); }
    std::string timestepLabel(int timestep) const override { return inner->timestepLabel(timestep); }
    bool isGeographic() const override { return inner->isGeographic(); }
    bool isNorthUp() const override { return inner->isNorthUp(); }
    // Only grids of longitudes are closed, and those have no node locations.
    bool nodeLongitudesLatitudes(std::vector<float> &longitudes, std::vector<float> &latitudes) const override
    {
        return inner->nodeLongitudesLatitudes(longitudes, latitudes);
    }
    int levelCount() const override { return inner->levelCount(); }
    int shownLevel() const override { return inner->shownLevel(); }
    std::string levelLabel(int index) const override { return inner->levelLabel(index); }
    std::vector<std::string> velocityPairCandidates() const override { return inner->velocityPairCandidates(); }
    std::vector<std::pair<std::string, std::string>> velocityPairs() const override { return inner->velocityPairs(); }
    bool velocityChoosable() const override { return inner->velocityChoosable(); }

    const DatasetReader &wrapped() const { return *inner; }

private:
    // Each channel of columns x rows values in place becomes one of
    // (columns + 1) x rows, its first column repeated at the end of every
    // row; channels left empty (not read) stay empty.
    bool widen(std::vector<std::vector<float>> &channels) const;

    std::shared_ptr<DatasetReader> inner;
    int columns = 0;    // the file's columns
    int rows = 0;
};
