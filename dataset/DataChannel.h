#pragma once

#include "common/Vector3.h"

#include <vector>

class GridGeometry;

// One scalar field on a grid: a float per node, in the grid's storage order,
// with the smallest and largest value stored so far. The range only ever
// widens: overwriting the extreme value keeps it.
//
// Construction and destruction each write "ok" and an end of line to
// standard output; they complete the dataset's "Creating channel at k ... "
// and "Deleting channel at k ... " lines.
class DataChannel
{
public:
    // Allocates one value per node of grid (not owned, must outlive the channel).
    explicit DataChannel(const GridGeometry *grid);
    // A channel of no dataset holding newValues (one per node of grid) with
    // their range, for work on values that are not a dataset's yet (another
    // thread sampling the next timestep). Writes nothing to the console, in
    // construction or destruction. announced: a dataset's channel after all,
    // writing "ok" and its maximum and minimum lines as takeValues does.
    DataChannel(const GridGeometry *grid, std::vector<float> &&newValues, bool announced = false);
    // A channel whose value at a node is the node's coordinate (component 0
    // x, 1 y, 2 z), taken from the grid whenever it is read rather than
    // stored: it holds no values and setValue changes nothing. Writes "ok" as
    // the first constructor does, and its maximum and minimum lines.
    struct NodeCoordinate
    {
        int component;
    };
    DataChannel(const GridGeometry *grid, NodeCoordinate coordinate);
    // Hands the values over to the caller; the channel holds none afterwards.
    std::vector<float> releaseValues() { return std::move(values); }
    ~DataChannel();
    DataChannel(const DataChannel &) = delete;
    DataChannel &operator=(const DataChannel &) = delete;

    // Unchecked, constant time: node must be a linear index of the grid.
    float getValue(int node) const
    {
        return coordinate < 0 ? values[static_cast<size_t>(node)] : nodeCoordinate(node);
    }
    // The values held, one per node, for loops that read many at once; null
    // for a node coordinate channel, whose values are the grid's.
    const float *storedValues() const { return coordinate < 0 ? values.data() : nullptr; }
    void setValue(int node, float value);
    int getValueCount() const;
    // The values are the nodes' coordinates, held by the grid.
    bool isNodeCoordinate() const { return coordinate >= 0; }

    // Fills every node n from an interleaved buffer: buffer[component + stride * n].
    // Writes the channel's maximum and minimum lines to standard output.
    void copyFrom(const float *buffer, int stride, int component);

    // Takes newValues (one per node) as the first values of the channel and
    // writes its maximum and minimum lines as copyFrom does. False, changing
    // nothing, when the count does not match the grid.
    bool takeValues(std::vector<float> &&newValues);
    // Takes newValues (one per node) in place of the values held; the range
    // starts afresh from them. Returns false, changing nothing, when the count
    // does not match the grid. Writes nothing to the console.
    bool replaceValues(std::vector<float> &&newValues);
    // Swaps newValues (one per node of the grid, or none: the channel then
    // holds no values, as one not read) with the values held; the range
    // starts afresh. False, changing nothing, for another count or a node
    // coordinate channel. Writes nothing to the console.
    bool exchangeValues(std::vector<float> &newValues);
    // One value per node is held (node coordinate channels always hold them).
    bool holdsValues() const;
    // Its destruction writes "ok" (a dataset's channel, not a detached one).
    bool isAnnounced() const { return reported; }
    // Sets every node n to valueAt(n), then takes the range of the new
    // values (a derived channel computed again). Changes nothing in a node
    // coordinate channel.
    template <typename ValueAt>
    void recompute(ValueAt valueAt)
    {
        if (coordinate >= 0)
            return;
        for (size_t n = 0; n < values.size(); ++n)
            values[n] = valueAt(int(n));
        resetRange();
    }
    // Forgets every widening: the range becomes that of the values held.
    void resetRange();
    // Widens the range so that it holds low and high (a value that is not a
    // number widens nothing, as when it is stored).
    void includeRange(float low, float high);

    float getMin() const { return min; }
    float getMax() const { return max; }
    // (value - min) / (max - min); 0 when the channel holds no range
    // (one repeated value, or nothing stored yet), NaN for NaN even then.
    float normalise(float value) const;

    // The value at world position p, interpolated bilinearly in the cell
    // around it (SampleCell::weighBilinear; missing corners as
    // SampleCell::sampleAroundMissing). Outside the grid: writes "Outside of
    // the dataset" to standard error and returns 0.
    float sample(const Vector3 &p) const;
    // sample() at the world position of a unit-square position.
    float sampleNormalised(const Vector3 &p) const;
    float sampleNormalised(float u, float v) const;

    const GridGeometry *getGrid() const { return grid; }

private:
    void widenRange(float value);
    float nodeCoordinate(int node) const;

    const GridGeometry *grid;
    std::vector<float> values;      // values[n]: the value at linear node index n
    float min;                      // smallest value stored so far
    float max;                      // largest value stored so far
    bool reported = true;           // construction and destruction write "ok"
    int coordinate = -1;            // >= 0: the node coordinate the channel stands for
};
