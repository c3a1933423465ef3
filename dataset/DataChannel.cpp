/*
 * Stores one float per grid node, or derives it from the node's position when coordinate is not
 * negative, and keeps a minimum and maximum for normalising. setValue and copyFrom only widen that
 * range, while replacing, exchanging or recomputing values rebuilds it through resetRange. The
 * sampleNormalised functions turn a unit-square position into a world position for sample, which
 * weighs the corners of the cell around it.
 */
#include "dataset/DataChannel.h"

#include <cmath>

#include "dataset/LargeArrays.h"
#include "dataset/GridGeometry.h"
#include "dataset/SampleCell.h"

#include <iostream>
#include <limits>

DataChannel::DataChannel(const GridGeometry *grid)
    : grid(grid),
      min(std::numeric_limits<float>::infinity()),
      max(-std::numeric_limits<float>::infinity())
{
    resizeLargeArray(values, static_cast<size_t>(grid->getWidth()) * static_cast<size_t>(grid->getHeight()));
    std::cout << "ok" << std::endl;
}

DataChannel::DataChannel(const GridGeometry *grid, std::vector<float> &&newValues, bool announced)
    : grid(grid),
      values(std::move(newValues)),
      reported(announced)
{
    if (announced)
        std::cout << "ok" << std::endl;
    // min and max are not in the initialiser list, so this call has to come before anything reads
    // them.
    resetRange();
    if (announced) {
        std::cout << "Maximum value in channel: " << max << std::endl;
        std::cout << "Minimum value in channel: " << min << std::endl;
    }
}

DataChannel::DataChannel(const GridGeometry *grid, NodeCoordinate nodeCoordinate)
    : grid(grid),
      coordinate(nodeCoordinate.component)
{
    std::cout << "ok" << std::endl;
    resetRange();
    std::cout << "Maximum value in channel: " << max << std::endl;
    std::cout << "Minimum value in channel: " << min << std::endl;
}

float DataChannel::nodeCoordinate(int node) const
{
    // Only the component asked for: a rectilinear grid finds x by the node's
    // column and y by its row.
    switch (coordinate) {
    case 0: return grid->getPositionX(node);
    case 1: return grid->getPositionY(node);
    default: return grid->getPosition(node).z;
    }
}

int DataChannel::getValueCount() const
{
    return coordinate < 0 ? static_cast<int>(values.size()) : grid->getNodeCount();
}

DataChannel::~DataChannel()
{
    if (reported)
        std::cout << "ok" << std::endl;
}

void DataChannel::widenRange(float value)
{
    // Both comparisons are false for NaN, so missing values leave the range alone. The tests are
    // independent because the first value after a reset must set both limits: starting from the
    // two infinities, a 5 makes min and max 5.
    if (value < min)
        min = value;
    if (value > max)
        max = value;
}

void DataChannel::setValue(int node, float value)
{
    if (coordinate >= 0)
        return;
    values[static_cast<size_t>(node)] = value;
    widenRange(value);
}

bool DataChannel::replaceValues(std::vector<float> &&newValues)
{
    if (newValues.size() != values.size())
        return false;
    values.swap(newValues);
    resetRange();
    return true;
}

bool DataChannel::exchangeValues(std::vector<float> &newValues)
{
    // The count is checked against the grid rather than the values held, so a channel that was
    // emptied can be filled again. The old values go back to the caller in newValues.
    if (coordinate >= 0
        || (!newValues.empty() && newValues.size() != static_cast<size_t>(grid->getNodeCount())))
        return false;
    values.swap(newValues);
    resetRange();
    return true;
}

bool DataChannel::holdsValues() const
{
    // The test for empty matters on a grid without nodes, where the sizes agree but there is
    // nothing to read.
    return coordinate >= 0 || (!values.empty() && values.size() == static_cast<size_t>(grid->getNodeCount()));
}

bool DataChannel::takeValues(std::vector<float> &&newValues)
{
    if (!replaceValues(std::move(newValues)))
        return false;
    std::cout << "Maximum value in channel: " << max << std::endl;
    std::cout << "Minimum value in channel: " << min << std::endl;
    return true;
}

void DataChannel::resetRange()
{
    min = std::numeric_limits<float>::infinity();
    max = -std::numeric_limits<float>::infinity();
    if (coordinate < 0) {
        for (const float value : values)
            widenRange(value);
    } else if (grid->isRectilinear() && coordinate < 2) {
        // On a rectilinear grid the x and y values all lie on its axes, so walking one axis is
        // enough: for 1000 x 500 nodes, x takes 1000 reads instead of 500000.
        for (const float value : coordinate == 0 ? grid->getColumnXs() : grid->getRowYs())
            widenRange(value);
    } else {
        const int nodes = grid->getNodeCount();
        for (int n = 0; n < nodes; ++n)
            widenRange(nodeCoordinate(n));
    }
}

void DataChannel::includeRange(float low, float high)
{
    widenRange(low);
    widenRange(high);
}

void DataChannel::copyFrom(const float *buffer, int stride, int component)
{
    // Index arithmetic in size_t: node count times stride may pass INT_MAX.
    const size_t step = static_cast<size_t>(stride);
    const size_t first = static_cast<size_t>(component);
    for (size_t n = 0; n < values.size(); ++n) {
        // With stride 4 and component 1, nodes 0, 1 and 2 read buffer[1], buffer[5] and buffer[9].
        values[n] = buffer[first + step * n];
        widenRange(values[n]);
    }
    std::cout << "Maximum value in channel: " << max << std::endl;
    std::cout << "Minimum value in channel: " << min << std::endl;
}

float DataChannel::normalise(float value) const
{
    // Without a range every value maps to 0, but a missing one stays missing.
    if (!(max > min))
        return std::isnan(value) ? value : 0.0f;
    // The result is not clamped: with a range of 10 to 30, 15 gives 0.25 and 40 gives 1.5.
    return (value - min) / (max - min);
}

float DataChannel::sample(const Vector3 &p) const
{
    if (!grid->contains(p)) {
        std::cerr << "Outside of the dataset" << std::endl;
        return 0.0f;
    }
    int corners[4];
    float weights[4];
    SampleCell::weighBilinear(*grid, p, corners, weights);
    return SampleCell::sample(*this, corners, weights);
}

float DataChannel::sampleNormalised(const Vector3 &p) const
{
    return sample(grid->denormalisePosition(p));
}

float DataChannel::sampleNormalised(float u, float v) const
{
    return sampleNormalised(Vector3(u, v, 0.0f));
}
