/*
 * Adds the seam column to a grid of longitudes and to the data read for it. The constructor widens
 * the grid; the read functions let the inner reader fill the channels and then pass them through
 * widen, which reshapes the arrays in place.
 */
#include "dataset/ClosedLongitudeReader.h"

#include "dataset/GridGeometry.h"
#include "dataset/LongitudeCircle.h"

#include <cstring>

bool ClosedLongitudeReader::closesAround(const GridGeometry &grid, bool geographic)
{
    return geographic && grid.isRectilinear() && !grid.isFlipped() && LongitudeCircle::closes(grid.getColumnXs());
}

// The initialisers take the grid's size before the body appends the column, so columns stays the
// file's width, which open and widen count on.
ClosedLongitudeReader::ClosedLongitudeReader(std::shared_ptr<DatasetReader> reader, GridGeometry &grid)
    : inner(std::move(reader)),
      columns(grid.getDimX()),
      rows(grid.getDimY())
{
    grid.appendColumn(grid.getColumnXs().front() + 360.0f);
}

bool ClosedLongitudeReader::open(GridGeometry &grid)
{
    // Already open: the inner reader opened before it was wrapped.
    return grid.getDimX() == columns + 1;
}

bool ClosedLongitudeReader::readTimestep(int timestep, std::vector<std::vector<float>> &channels) const
{
    return inner->readTimestep(timestep, channels) && widen(channels);
}

bool ClosedLongitudeReader::readFirstTimestep(std::vector<std::vector<float>> &channels)
{
    return inner->readFirstTimestep(channels) && widen(channels);
}

bool ClosedLongitudeReader::readChannels(int timestep, const std::vector<int> &wanted,
                                         std::vector<std::vector<float>> &channels) const
{
    return inner->readChannels(timestep, wanted, channels) && widen(channels);
}

bool ClosedLongitudeReader::readFirstChannels(const std::vector<int> &wanted,
                                              std::vector<std::vector<float>> &channels)
{
    return inner->readFirstChannels(wanted, channels) && widen(channels);
}

bool ClosedLongitudeReader::widen(std::vector<std::vector<float>> &channels) const
{
    const std::size_t width = static_cast<std::size_t>(columns);
    const std::size_t height = static_cast<std::size_t>(rows);
    for (std::vector<float> &values : channels) {
        if (values.empty())
            continue;
        // A wrong size fails the whole read and clears even channels already widened, so arrays of
        // mixed widths do not get out.
        if (values.size() != width * height) {
            channels.clear();
            return false;
        }
        values.resize((width + 1) * height);
        // From the last row back, so that no row is overwritten before it moved.
        for (std::size_t j = height; j-- > 0;) {
            float *row = values.data() + j * (width + 1);
            // With width 3 and height 2, abcdef becomes abcadefd: row 1 moves from offset 3 to 4,
            // then row 0 stays put. Source and target can overlap, hence memmove.
            std::memmove(row, values.data() + j * width, width * sizeof(float));
            row[width] = row[0];
        }
    }
    return true;
}
