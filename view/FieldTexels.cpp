#include "view/FieldTexels.h"

#include "common/GeographicScale.h"
#include "common/Vector3.h"
#include "dataset/DataChannel.h"
#include "dataset/GridGeometry.h"
#include "dataset/ParallelRange.h"
#include "dataset/SampleCell.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// Fewer texels than this are computed on the calling thread alone, and a
// thread is started for every textureShare of them at most: starting a
// thread would cost more than it saves (on a machine of many cores a small
// image took five times as long on all of them as on one).
const size_t parallelTexels = 1u << 16;
const size_t threadShare = 1u << 15;

int processorCount()
{
    return std::min(ParallelRange::availableCores(), 64);
}

// A velocity sample of exactly zero would leave the vector without a direction.
const float zeroVelocityStandIn = 0.0001f;

} // namespace

FieldTexels::FieldTexels(const GridGeometry &grid)
    : grid(grid),
      columnCount(grid.getDimX()),
      rowCount(grid.getDimY()),
      columnStride(grid.getIndex(1, 0) - grid.getIndex(0, 0)),
      rowStride(grid.getIndex(0, 1) - grid.getIndex(0, 0)),
      rectilinear(checkRectilinear()),
      hasCells(SampleCell::gridHasCells(grid)),
      sampleZ(grid.denormalisePosition(Vector3(0.0f, 0.0f, 0.0f)).z),
      threads(processorCount())
{
    prepareColumns();
    prepareRows();
}

// The first and the last texel of a row sit on the grid's edges, as the
// view draws them (ViewFraming); a single column or row sits at 0.
float FieldTexels::columnPosition(int column) const
{
    return columnCount > 1 ? float(column) / float(columnCount - 1) : 0.0f;
}

float FieldTexels::rowPosition(int row) const
{
    return rowCount > 1 ? 1.0f - float(row) / float(rowCount - 1) : 1.0f;
}

bool FieldTexels::checkRectilinear() const
{
    // Then every cell is an axis-parallel rectangle, and a texel's weights
    // come from a fraction per column and one per row. The grid tells: it
    // keeps only its axes exactly when every node lies on them.
    return grid.isRectilinear();
}

void FieldTexels::prepareColumns()
{
    const Vector3 &min = grid.getMin();
    const Vector3 &max = grid.getMax();
    columns.resize(static_cast<size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        AxisCell &cell = columns[static_cast<size_t>(c)];
        // The edge texels sit on the grid's edges: rounding must not carry them past.
        cell.position = std::max(min.x, std::min(max.x, grid.denormalisePosition(Vector3(columnPosition(c), 0.0f, 0.0f)).x));
        cell.inside = min.x <= cell.position && cell.position <= max.x;
        const int found = grid.getColumn(grid.findNode(Vector3(cell.position, min.y, 0.0f)));
        const int i = SampleCell::cornerIndex(found, hasCells);
        cell.index = i;
        cell.offset = i * columnStride;
        cell.hasPrevious = i >= 1;
        if (cell.hasPrevious)
            cell.fraction = SampleCell::bilinearFraction(cell.position, grid.getPositionX(grid.getIndex(i - 1, 0)),
                                                         grid.getPositionX(grid.getIndex(i, 0)));
    }
    columnFractions.resize(columns.size());
    regularColumn.resize(columns.size());
    columnOffsets.resize(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        columnFractions[c] = columns[c].fraction;
        regularColumn[c] = columns[c].inside && columns[c].hasPrevious;
        columnOffsets[c] = columns[c].offset;
    }
    for (int c = 0; c < columnCount;) {
        int end = c;
        while (end < columnCount && regularColumn[static_cast<size_t>(end)])
            ++end;
        if (end - c > regularEnd - regularBegin) {
            regularBegin = c;
            regularEnd = end;
        }
        c = end + 1;
    }
}

void FieldTexels::prepareRows()
{
    const Vector3 &min = grid.getMin();
    const Vector3 &max = grid.getMax();
    rows.resize(static_cast<size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        AxisCell &cell = rows[static_cast<size_t>(r)];
        cell.position = std::max(min.y, std::min(max.y, grid.denormalisePosition(Vector3(0.0f, rowPosition(r), 0.0f)).y));
        cell.inside = min.y <= cell.position && cell.position <= max.y;
        const int found = grid.getRow(grid.findNode(Vector3(min.x, cell.position, 0.0f)));
        const int j = SampleCell::cornerIndex(found, hasCells);
        cell.index = j;
        cell.offset = j * rowStride;
        cell.hasPrevious = j >= 1;
        if (cell.hasPrevious)
            cell.fraction = SampleCell::bilinearFraction(cell.position, grid.getPositionY(grid.getIndex(0, j - 1)),
                                                         grid.getPositionY(grid.getIndex(0, j)));
    }
}

void FieldTexels::cellWeights(const AxisCell &column, const AxisCell &row, CellWeights &cell) const
{
    int *corners = cell.corners;
    float *weights = cell.weights;
    corners[0] = column.offset + row.offset;
    if (!hasCells) {
        // One row or column: the node found stands for the sample.
        weights[0] = 1.0f;
        for (int k = 1; k < 4; ++k) {
            corners[k] = 0;
            weights[k] = 0.0f;
        }
        return;
    }
    if (!rectilinear) {
        SampleCell::weighCell(grid, column.index, row.index, Vector3(column.position, row.position, sampleZ), corners,
                              weights);
        return;
    }
    corners[1] = corners[0] - columnStride;
    corners[2] = corners[0] - columnStride - rowStride;
    corners[3] = corners[0] - rowStride;
    SampleCell::bilinearWeights(column.fraction, row.fraction, weights);
}

FieldTexels::RowWeights::RowWeights(int columns)
{
    for (std::vector<float> &corner : weights)
        corner.resize(static_cast<size_t>(columns));
}

bool FieldTexels::regularRow(int row) const
{
    const AxisCell &cell = rows[static_cast<size_t>(row)];
    return rectilinear && cell.inside && cell.hasPrevious;
}

void FieldTexels::computeRowWeights(const AxisCell &row, RowWeights &rowWeights) const
{
    // SampleCell::bilinearWeights for the whole row, in a form the compiler
    // can run on several columns at once.
    const double fy = row.fraction;
    const double *fractions = columnFractions.data();
    float *__restrict weight0 = rowWeights.weights[0].data();
    float *__restrict weight1 = rowWeights.weights[1].data();
    float *__restrict weight2 = rowWeights.weights[2].data();
    float *__restrict weight3 = rowWeights.weights[3].data();
    for (int c = 0; c < columnCount; ++c) {
        const double fx = fractions[c];
        weight0[c] = float(fx * fy);
        weight1[c] = float((1.0 - fx) * fy);
        weight2[c] = float((1.0 - fx) * (1.0 - fy));
        weight3[c] = float(fx * (1.0 - fy));
    }
}

float FieldTexels::sampleAt(const DataChannel &channel, const CellWeights &cell) const
{
    return SampleCell::sample(channel, cell.corners, cell.weights);
}

float FieldTexels::sampleAt(const DataChannel &channel, int node, const RowWeights &rowWeights, int column) const
{
    const size_t c = static_cast<size_t>(column);
    const float sum = channel.getValue(node) * rowWeights.weights[0][c]
                    + channel.getValue(node - columnStride) * rowWeights.weights[1][c]
                    + channel.getValue(node - columnStride - rowStride) * rowWeights.weights[2][c]
                    + channel.getValue(node - rowStride) * rowWeights.weights[3][c];
    if (!std::isnan(sum))
        return sum;
    const float values[4] = {channel.getValue(node), channel.getValue(node - columnStride),
                             channel.getValue(node - columnStride - rowStride), channel.getValue(node - rowStride)};
    const float weights[4] = {rowWeights.weights[0][c], rowWeights.weights[1][c], rowWeights.weights[2][c],
                              rowWeights.weights[3][c]};
    return SampleCell::sampleAroundMissing(values, weights);
}

float FieldTexels::sampleTexel(const DataChannel &channel, int column, int row) const
{
    const AxisCell &columnCell = columns[static_cast<size_t>(column)];
    const AxisCell &rowCell = rows[static_cast<size_t>(row)];
    if (!columnCell.inside || !rowCell.inside)
        return channel.sampleNormalised(columnPosition(column), rowPosition(row));
    CellWeights cell;
    cellWeights(columnCell, rowCell, cell);
    return sampleAt(channel, cell);
}

void FieldTexels::setThreadCount(int count)
{
    threads = std::max(1, count);
}

FieldTexels::RowScratch::RowScratch(int columns)
    : rowWeights(columns),
      samplesX(static_cast<size_t>(columns)),
      samplesY(static_cast<size_t>(columns))
{
}

void FieldTexels::forEachRow(int firstRow, int count, const RowStarted &rowStarted,
                             const std::function<void(int row, RowScratch &scratch)> &computeRow) const
{
    // Each thread takes the next row nobody has taken; the announcement and
    // the taking happen together, so rows are announced in order.
    std::atomic<int> nextRow(firstRow);
    std::mutex announcing;
    const int endRow = firstRow + count;
    auto work = [&]() {
        RowScratch scratch(columnCount);
        for (;;) {
            int row;
            if (rowStarted) {
                std::lock_guard<std::mutex> lock(announcing);
                row = nextRow++;
                if (row < endRow)
                    rowStarted(row);
            } else {
                row = nextRow++;
            }
            if (row >= endRow)
                return;
            computeRow(row, scratch);
        }
    };
    const size_t texels = static_cast<size_t>(std::max(count, 0)) * static_cast<size_t>(columnCount);
    const int workers = texels < parallelTexels
        ? 1
        : int(std::min<size_t>({size_t(std::max(threads, 1)), size_t(std::max(count, 1)), texels / threadShare}));
    // Threads that cannot be started leave their rows to the others and the caller.
    ParallelRange::runJobs(workers, [&](int) { work(); });
}

void FieldTexels::computeVectorTexels(const DataChannel &velocityX, const DataChannel &velocityY,
                                      float *texels, const RowStarted &rowStarted) const
{
    computeVectorRows(velocityX, velocityY, 0, rowCount, texels, rowStarted);
}

void FieldTexels::computeVectorRows(const DataChannel &velocityX, const DataChannel &velocityY, int firstRow,
                                    int count, float *texels, const RowStarted &rowStarted) const
{
    const size_t rowFloats = static_cast<size_t>(columnCount) * 3;
    forEachRow(firstRow, count, rowStarted, [&](int row, RowScratch &scratch) {
        computeVectorRow(velocityX, velocityY, row, scratch,
                         texels + static_cast<size_t>(row - firstRow) * rowFloats);
    });
}

void FieldTexels::computeVectorRow(const DataChannel &velocityX, const DataChannel &velocityY, int r,
                                   RowScratch &scratch, float *rowTexels) const
{
    float *samplesX = scratch.samplesX.data();
    float *samplesY = scratch.samplesY.data();
    if (regularRow(r)) {
        computeRowWeights(rows[static_cast<size_t>(r)], scratch.rowWeights);
        // A sample outside the grid writes the same line for either
        // channel, so taking the x samples before the y samples leaves
        // the console output as texel-by-texel sampling writes it.
        sampleRow(velocityX, r, scratch.rowWeights, samplesX);
        sampleRow(velocityY, r, scratch.rowWeights, samplesY);
    } else {
        for (int c = 0; c < columnCount; ++c) {
            samplesX[c] = sampleTexel(velocityX, c, r);
            samplesY[c] = sampleTexel(velocityY, c, r);
        }
    }
    encodeRow(velocityX, velocityY, r, samplesX, samplesY, rowTexels);
}

void FieldTexels::sampleRow(const DataChannel &channel, int row, const RowWeights &rowWeights,
                            float *samples) const
{
    const int rowOffset = rows[static_cast<size_t>(row)].offset;
    const auto sampleColumns = [&](int first, int last) {
        for (int c = first; c < last; ++c) {
            const size_t column = static_cast<size_t>(c);
            samples[column] = regularColumn[column]
                ? sampleAt(channel, columns[column].offset + rowOffset, rowWeights, c)
                : sampleTexel(channel, c, row);
        }
    };
    const float *values = channel.storedValues();
    if (values == nullptr) {
        sampleColumns(0, columnCount);
        return;
    }
    const int begin = regularBegin;
    const int end = regularEnd;
    sampleColumns(0, begin);
    sampleColumns(end, columnCount);
    // The run of regular columns straight from the values, in sampleAt's
    // arithmetic without a call per texel; texels next to a missing value
    // come out as NaN and are sampled again around it.
    const float *weight0 = rowWeights.weights[0].data();
    const float *weight1 = rowWeights.weights[1].data();
    const float *weight2 = rowWeights.weights[2].data();
    const float *weight3 = rowWeights.weights[3].data();
    const int *offsets = columnOffsets.data();
    for (int c = begin; c < end; ++c) {
        const float *node = values + (offsets[c] + rowOffset);
        samples[c] = node[0] * weight0[c] + node[-columnStride] * weight1[c]
                   + node[-columnStride - rowStride] * weight2[c] + node[-rowStride] * weight3[c];
    }
    for (int c = begin; c < end; ++c) {
        if (std::isnan(samples[c]))
            samples[c] = sampleAt(channel, offsets[c] + rowOffset, rowWeights, c);
    }
}

float FieldTexels::eastwardFactor(float y) const
{
    return geographic ? GeographicScale::eastwardFactor(double(y)) : 1.0f;
}

void FieldTexels::encodeScaled(float a, float b, float factor, float *rgb)
{
    if (std::isnan(a) || std::isnan(b)) {
        rgb[0] = rgb[1] = rgb[2] = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    if (factor == 1.0f) {
        encodeVector(a, b, rgb);
        return;
    }
    // The direction in the longitude-latitude plane, the speed as the file holds it.
    float speed[3];
    encodeVector(a, b, speed);
    encodeVector(double(a == 0.0f ? zeroVelocityStandIn : a) * factor, double(b), rgb);
    rgb[2] = speed[2];
}

void FieldTexels::encodeRow(const DataChannel &velocityX, const DataChannel &velocityY, int row,
                            const float *samplesX, const float *samplesY, float *rowTexels) const
{
    const AxisCell &rowCell = rows[static_cast<size_t>(row)];
    const float factor = eastwardFactor(rowCell.position);
    // encodeVector for a whole row, in a form the compiler can run several
    // columns at once: v.z is 0, so |v| is the square root of v.x^2 + v.y^2.
    for (int c = 0; c < columnCount; ++c) {
        const float a = samplesX[c] == 0.0f ? zeroVelocityStandIn : samplesX[c];
        const float b = samplesY[c] == 0.0f ? zeroVelocityStandIn : samplesY[c];
        const float x = -b;
        const float y = -a;
        const float length = std::sqrt(x * x + y * y);
        float *texel = rowTexels + 3 * c;
        texel[0] = 0.5f + 0.5f * x / length;
        texel[1] = 0.5f + 0.5f * y / length;
        texel[2] = length;
    }
    if (factor != 1.0f) {
        // On a map the direction is encodeScaled's: encodeVector in double
        // precision of the x part scaled by the row's factor, the length
        // above kept. Squares of float values never leave the double range.
        for (int c = 0; c < columnCount; ++c) {
            const float a = samplesX[c] == 0.0f ? zeroVelocityStandIn : samplesX[c];
            const float b = samplesY[c] == 0.0f ? zeroVelocityStandIn : samplesY[c];
            double scaled = double(a) * double(factor);
            scaled = scaled == 0.0 ? double(zeroVelocityStandIn) : scaled;
            const double x = -double(b);
            const double y = -scaled;
            const double length = std::sqrt(x * x + y * y);
            float *texel = rowTexels + 3 * c;
            texel[0] = float(0.5 + 0.5 * (x / length));
            texel[1] = float(0.5 + 0.5 * (y / length));
        }
    }
    // The few texels whose length left the float range go the careful way.
    for (int c = 0; c < columnCount; ++c) {
        if (lengthInRange(rowTexels[3 * c + 2]))
            continue;
        encodeScaled(samplesX[c], samplesY[c], factor, rowTexels + 3 * c);
        if (factor != 1.0f)
            continue;
        const AxisCell &columnCell = columns[static_cast<size_t>(c)];
        // Outside the grid the samples are 0, never infinite.
        const bool missing = std::isnan(samplesX[c]) || std::isnan(samplesY[c]);
        if (!missing && (!std::isfinite(samplesX[c]) || !std::isfinite(samplesY[c])) && columnCell.inside
            && rowCell.inside) {
            CellWeights cell;
            cellWeights(columnCell, rowCell, cell);
            encodeOverflowed(velocityX, velocityY, cell.corners, cell.weights, rowTexels + 3 * c);
        }
    }
}

void FieldTexels::computeDataTexels(const DataChannel &channel, float *texels,
                                    const RowStarted &rowStarted) const
{
    computeDataRows(channel, 0, rowCount, texels, rowStarted);
}

void FieldTexels::computeDataRows(const DataChannel &channel, int firstRow, int count, float *texels,
                                  const RowStarted &rowStarted) const
{
    const size_t rowFloats = static_cast<size_t>(columnCount);
    forEachRow(firstRow, count, rowStarted, [&](int row, RowScratch &scratch) {
        computeDataRow(channel, row, scratch, texels + static_cast<size_t>(row - firstRow) * rowFloats);
    });
}

void FieldTexels::computeDataRow(const DataChannel &channel, int r, RowScratch &scratch, float *rowTexels,
                                 bool normalised) const
{
    if (regularRow(r)) {
        computeRowWeights(rows[static_cast<size_t>(r)], scratch.rowWeights);
        sampleRow(channel, r, scratch.rowWeights, rowTexels);
        if (normalised)
            normaliseTexels(channel.getMin(), channel.getMax(), rowTexels, static_cast<size_t>(columnCount));
    } else {
        for (int c = 0; c < columnCount; ++c) {
            const float sample = sampleTexel(channel, c, r);
            rowTexels[c] = normalised ? channel.normalise(sample) : sample;
        }
    }
}

void FieldTexels::computeSampleTexels(const DataChannel &channel, float *samples) const
{
    const size_t rowFloats = static_cast<size_t>(columnCount);
    forEachRow(0, rowCount, RowStarted(), [&](int row, RowScratch &scratch) {
        computeDataRow(channel, row, scratch, samples + static_cast<size_t>(row) * rowFloats, false);
    });
}

void FieldTexels::normaliseTexels(float min, float max, float *texels, size_t count)
{
    // The arithmetic of DataChannel::normalise.
    if (!(max > min)) {
        for (size_t k = 0; k < count; ++k)
            texels[k] = std::isnan(texels[k]) ? texels[k] : 0.0f;
        return;
    }
    const float range = max - min;
    for (size_t k = 0; k < count; ++k)
        texels[k] = (texels[k] - min) / range;
}

bool FieldTexels::pointCell(float x, float y, int corners[4], float weights[4]) const
{
    Vector3 p = grid.denormalisePosition(Vector3(x, y, 0.0f));
    // Texel positions lie within the unit square; only rounding carries one past an edge.
    p.x = std::max(grid.getMin().x, std::min(grid.getMax().x, p.x));
    p.y = std::max(grid.getMin().y, std::min(grid.getMax().y, p.y));
    if (!grid.contains(p))
        return false;
    SampleCell::weighBilinear(grid, p, corners, weights);
    return true;
}

float FieldTexels::samplePoint(const DataChannel &channel, float x, float y) const
{
    int corners[4];
    float weights[4];
    if (!pointCell(x, y, corners, weights))
        return channel.sampleNormalised(x, y);
    return SampleCell::sample(channel, corners, weights);
}

void FieldTexels::sampleVectorTexels(const DataChannel &velocityX, const DataChannel &velocityY,
                                     float *texels) const
{
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c)
            sampleVectorTexel(velocityX, velocityY, c, r, texels + (static_cast<size_t>(r) * columnCount + c) * 3);
    }
}

void FieldTexels::sampleVectorTexel(const DataChannel &velocityX, const DataChannel &velocityY, int column, int row,
                                    float *rgb) const
{
    const float x = columnPosition(column);
    const float y = rowPosition(row);
    // One cell search serves both components and the overflow check.
    int corners[4];
    float weights[4];
    const bool inGrid = pointCell(x, y, corners, weights);
    const float a = inGrid ? SampleCell::sample(velocityX, corners, weights) : velocityX.sampleNormalised(x, y);
    const float b = inGrid ? SampleCell::sample(velocityY, corners, weights) : velocityY.sampleNormalised(x, y);
    const float factor = eastwardFactor(grid.denormalisePosition(Vector3(x, y, 0.0f)).y);
    encodeScaled(a, b, factor, rgb);
    if (factor == 1.0f && inGrid && !std::isnan(a) && !std::isnan(b) && (!std::isfinite(a) || !std::isfinite(b)))
        encodeOverflowed(velocityX, velocityY, corners, weights, rgb);
}

void FieldTexels::sampleDataTexels(const DataChannel &channel, float *texels) const
{
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const float x = columnPosition(c);
            const float y = rowPosition(r);
            texels[static_cast<size_t>(r) * columnCount + c] = channel.normalise(samplePoint(channel, x, y));
        }
    }
}

void FieldTexels::encodeVector(float a, float b, float *rgb)
{
    if (a == 0.0f)
        a = zeroVelocityStandIn;
    if (b == 0.0f)
        b = zeroVelocityStandIn;
    const Vector3 v(-b, -a, 0.0f);
    const float length = v.length();
    if (lengthInRange(length) || !std::isfinite(v.x) || !std::isfinite(v.y)) {
        rgb[0] = 0.5f + 0.5f * v.x / length;
        rgb[1] = 0.5f + 0.5f * v.y / length;
        rgb[2] = length;
        return;
    }
    // Components beyond 1.8e19 square to infinity and below 1e-19 to zero,
    // which would lose the direction; in double precision it survives.
    encodeVector(double(a), double(b), rgb);
}

void FieldTexels::encodeVector(double a, double b, float *rgb)
{
    if (a == 0.0)
        a = zeroVelocityStandIn;
    if (b == 0.0)
        b = zeroVelocityStandIn;
    const double x = -b;
    const double y = -a;
    // As the row encoding computes it; hypot only where the squares leave
    // the double range (never for velocities sampled from floats).
    double length = std::sqrt(x * x + y * y);
    if (!(length > 0.0) || std::isinf(length))
        length = std::hypot(x, y);
    rgb[0] = float(0.5 + 0.5 * (x / length));
    rgb[1] = float(0.5 + 0.5 * (y / length));
    rgb[2] = length <= double(std::numeric_limits<float>::max()) ? float(length)
                                                                 : std::numeric_limits<float>::infinity();
}

void FieldTexels::encodeOverflowed(const DataChannel &velocityX, const DataChannel &velocityY,
                                   const int corners[4], const float weights[4], float *rgb)
{
    double a = 0.0;
    double b = 0.0;
    if (SampleCell::sampleInDouble(velocityX, corners, weights, a)
        && SampleCell::sampleInDouble(velocityY, corners, weights, b))
        encodeVector(a, b, rgb);
}

bool FieldTexels::lengthInRange(float length)
{
    return length >= std::numeric_limits<float>::min() && length <= std::numeric_limits<float>::max();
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
