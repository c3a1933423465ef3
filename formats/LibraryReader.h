#pragma once

#include "dataset/DatasetReader.h"

#include <cstddef>
#include <vector>

// A reader built on a file-format library, as the reader process hosts it.
// It opens without building the grid (the window builds that from the axes
// it is sent), and reads a timestep's channels straight into memory the
// process shares with the window, one array of nodeCount() floats each.
class LibraryReader : public DatasetReader
{
public:
    // open() up to the grid: the coordinates of its columns and rows.
    virtual bool openAxes(std::vector<float> &columns, std::vector<float> &rows) = 0;
    // Nodes of the grid openAxes described.
    virtual std::size_t nodeCount() const = 0;
    // readTimestep into nodeCount() floats at targets[k] for each channel k.
    // On failure the targets hold no meaning.
    virtual bool readTimestepInto(int timestep, float *const *targets) const = 0;
    // readChannels into nodeCount() floats at targets[i] for channel
    // wanted[i]. By default every channel is read (those not wanted into
    // scratch memory): a format that can read a channel alone does better.
    virtual bool readChannelsInto(int timestep, const std::vector<int> &wanted, float *const *targets) const;

    // Through readChannelsInto: the wanted channels, each in an array of
    // nodeCount() floats, and every other entry let go (memory holds only
    // what is shown).
    bool readChannels(int timestep, const std::vector<int> &wanted,
                      std::vector<std::vector<float>> &channels) const override;
    bool readFirstChannels(const std::vector<int> &wanted, std::vector<std::vector<float>> &channels) override;
};
