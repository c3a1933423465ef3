#include "view/FieldTexels.h"

#include "common/Vector3.h"
#include "dataset/DataChannel.h"
#include "dataset/GridGeometry.h"

#include <algorithm>

namespace {

// A velocity sample of exactly zero would leave the vector without a direction.
const float zeroVelocityStandIn = 0.0001f;

// Corner k of a cell weighs the squared distance to corner opposite[k].
const int opposite[4] = {2, 3, 0, 1};

} // namespace

FieldTexels::FieldTexels(const GridGeometry &grid)
    : grid(grid),
      columnCount(grid.getWidth()),
      rowCount(grid.getHeight()),
      columnStride(grid.getIndex(1, 0) - grid.getIndex(0, 0)),
      rowStride(grid.getIndex(0, 1) - grid.getIndex(0, 0)),
      rectilinear(checkRectilinear()),
      sampleZ(grid.denormalisePosition(Vector3(0.0f, 0.0f, 0.0f)).z)
{
    prepareColumns();
    prepareRows();
}

float FieldTexels::columnPosition(int column) const
{
    return float(column) / float(columnCount);
}

float FieldTexels::rowPosition(int row) const
{
    return 1.0f - float(row) / float(rowCount);
}

bool FieldTexels::checkRectilinear() const
{
    // Then the squared distance from a sample to a corner splits into an x
    // part per column and a y part per row, and z adds exactly nothing.
    const float z = grid.getMin().z;
    for (int j = 0; j < grid.getDimY(); ++j) {
        const float rowY = grid.getPositionY(grid.getIndex(0, j));
        for (int i = 0; i < grid.getDimX(); ++i) {
            const Vector3 &node = grid.getPosition(grid.getIndex(i, j));
            if (!(node.x == grid.getPositionX(grid.getIndex(i, 0)) && node.y == rowY && node.z == z))
                return false;
        }
    }
    return true;
}

void FieldTexels::prepareColumns()
{
    const Vector3 &min = grid.getMin();
    const Vector3 &max = grid.getMax();
    columns.resize(static_cast<size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        AxisCell &cell = columns[static_cast<size_t>(c)];
        cell.position = grid.denormalisePosition(Vector3(columnPosition(c), 0.0f, 0.0f)).x;
        cell.inside = min.x <= cell.position && cell.position <= max.x;
        const int i = grid.getColumn(grid.findNode(Vector3(cell.position, min.y, 0.0f)));
        cell.offset = i * columnStride;
        cell.hasPrevious = i >= 1;
        const float toFound = cell.position - grid.getPositionX(grid.getIndex(i, 0));
        cell.squaredToFound = toFound * toFound;
        if (cell.hasPrevious) {
            const float toPrevious = cell.position - grid.getPositionX(grid.getIndex(i - 1, 0));
            cell.squaredToPrevious = toPrevious * toPrevious;
        }
    }
}

void FieldTexels::prepareRows()
{
    const Vector3 &min = grid.getMin();
    const Vector3 &max = grid.getMax();
    rows.resize(static_cast<size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        AxisCell &cell = rows[static_cast<size_t>(r)];
        cell.position = grid.denormalisePosition(Vector3(0.0f, rowPosition(r), 0.0f)).y;
        cell.inside = min.y <= cell.position && cell.position <= max.y;
        const int j = grid.getRow(grid.findNode(Vector3(min.x, cell.position, 0.0f)));
        cell.offset = j * rowStride;
        cell.hasPrevious = j >= 1;
        const float toFound = cell.position - grid.getPositionY(grid.getIndex(0, j));
        cell.squaredToFound = toFound * toFound;
        if (cell.hasPrevious) {
            const float toPrevious = cell.position - grid.getPositionY(grid.getIndex(0, j - 1));
            cell.squaredToPrevious = toPrevious * toPrevious;
        }
    }
}

void FieldTexels::cellWeights(const AxisCell &column, const AxisCell &row, CellWeights &cell) const
{
    int *corners = cell.corners;
    float *weights = cell.weights;
    corners[0] = column.offset + row.offset;
    corners[1] = column.hasPrevious ? corners[0] - columnStride : -1;
    corners[2] = column.hasPrevious && row.hasPrevious ? corners[0] - columnStride - rowStride : -1;
    corners[3] = row.hasPrevious ? corners[0] - rowStride : -1;

    if (rectilinear) {
        // Squared distances to the corners (i, j), (i - 1, j), (i - 1, j - 1), (i, j - 1).
        const float toCorner[4] = {column.squaredToFound + row.squaredToFound,
                                   column.squaredToPrevious + row.squaredToFound,
                                   column.squaredToPrevious + row.squaredToPrevious,
                                   column.squaredToFound + row.squaredToPrevious};
        for (int k = 0; k < 4; ++k)
            weights[k] = corners[opposite[k]] >= 0 ? toCorner[opposite[k]] : 0.0f;
    } else {
        const Vector3 position(column.position, row.position, sampleZ);
        for (int k = 0; k < 4; ++k) {
            const int other = corners[opposite[k]];
            weights[k] = other >= 0 ? (position - grid.getPosition(other)).lengthSquared() : 0.0f;
        }
    }

    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
        if (corners[k] >= 0)
            sum += weights[k];
    }
    if (sum == 0.0f)
        sum = 1e-7f;
    for (int k = 0; k < 4; ++k) {
        if (corners[k] < 0) {
            corners[k] = 0;
            weights[k] = 0.0f;
        } else {
            weights[k] /= sum;
        }
    }
}

float FieldTexels::sampleAt(const DataChannel &channel, const CellWeights &cell) const
{
    return channel.getValue(cell.corners[0]) * cell.weights[0]
         + channel.getValue(cell.corners[1]) * cell.weights[1]
         + channel.getValue(cell.corners[2]) * cell.weights[2]
         + channel.getValue(cell.corners[3]) * cell.weights[3];
}

void FieldTexels::computeVectorTexels(const DataChannel &velocityX, const DataChannel &velocityY,
                                      float *texels, const RowStarted &rowStarted) const
{
    const bool flipped = grid.isFlipped();
    CellWeights cell;
    for (int r = 0; r < rowCount; ++r) {
        if (rowStarted)
            rowStarted(r);
        const AxisCell &row = rows[static_cast<size_t>(r)];
        float *texel = texels + static_cast<size_t>(r) * static_cast<size_t>(columnCount) * 3;
        for (int c = 0; c < columnCount; ++c, texel += 3) {
            const AxisCell &column = columns[static_cast<size_t>(c)];
            float a;
            float b;
            if (column.inside && row.inside) {
                cellWeights(column, row, cell);
                a = sampleAt(velocityX, cell);
                b = sampleAt(velocityY, cell);
            } else {
                a = velocityX.sampleNormalised(columnPosition(c), rowPosition(r));
                b = velocityY.sampleNormalised(columnPosition(c), rowPosition(r));
            }
            encodeVector(a, b, flipped, texel);
        }
    }
}

void FieldTexels::computeDataTexels(const DataChannel &channel, float *texels,
                                    const RowStarted &rowStarted) const
{
    CellWeights cell;
    for (int r = 0; r < rowCount; ++r) {
        if (rowStarted)
            rowStarted(r);
        const AxisCell &row = rows[static_cast<size_t>(r)];
        float *texel = texels + static_cast<size_t>(r) * static_cast<size_t>(columnCount);
        for (int c = 0; c < columnCount; ++c, ++texel) {
            const AxisCell &column = columns[static_cast<size_t>(c)];
            float value;
            if (column.inside && row.inside) {
                cellWeights(column, row, cell);
                value = sampleAt(channel, cell);
            } else {
                value = channel.sampleNormalised(columnPosition(c), rowPosition(r));
            }
            *texel = channel.normalise(value);
        }
    }
}

void FieldTexels::sampleVectorTexels(const DataChannel &velocityX, const DataChannel &velocityY,
                                     float *texels) const
{
    const bool flipped = grid.isFlipped();
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const float x = float(c) / float(columnCount);
            const float y = 1.0f - float(r) / float(rowCount);
            const float a = velocityX.sampleNormalised(x, y);
            const float b = velocityY.sampleNormalised(x, y);
            encodeVector(a, b, flipped, texels + (static_cast<size_t>(r) * columnCount + c) * 3);
        }
    }
}

void FieldTexels::sampleDataTexels(const DataChannel &channel, float *texels) const
{
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const float x = float(c) / float(columnCount);
            const float y = 1.0f - float(r) / float(rowCount);
            texels[static_cast<size_t>(r) * columnCount + c] = channel.normalise(channel.sampleNormalised(x, y));
        }
    }
}

void FieldTexels::encodeVector(float a, float b, bool flipped, float *rgb)
{
    if (a == 0.0f)
        a = zeroVelocityStandIn;
    if (b == 0.0f)
        b = zeroVelocityStandIn;
    const Vector3 v = flipped ? Vector3(b, a, 0.0f) : Vector3(-b, -a, 0.0f);
    const float length = v.length();
    rgb[0] = 0.5f + 0.5f * v.x / length;
    rgb[1] = 0.5f + 0.5f * v.y / length;
    rgb[2] = length;
}

int FieldTexels::nextPowerOfTwo(int n)
{
    // Stops at 2^30, the largest power of two an int holds; no texture is that wide.
    int power = 1;
    while (power < n && power < (1 << 30))
        power <<= 1;
    return power;
}

int FieldTexels::textureSize(int n, bool nonPowerOfTwo)
{
    return nonPowerOfTwo ? n : nextPowerOfTwo(n);
}
