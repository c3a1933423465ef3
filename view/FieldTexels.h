#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class DataChannel;
class GridGeometry;

// The texel images of the view's field textures, computed on the CPU from a
// dataset's channels. Needs no GL.
//
// The raster has one column per node along x and one row per node along y
// (the grid's dimX x dimY), whatever order the grid file stores its nodes
// in, and is stored row by row with a row stride of width().
// Texel (c, r) holds the field sampled at the normalised position
// x = c / (width() - 1), y = 1 - r / (height() - 1) (0 and 1 for a single
// column and row), so row 0 is the top of the grid, the last texels lie on
// the grid's far edges, and texel (c, r) is shown at view position
// (c / (width() - 1), r / (height() - 1)) (ViewFraming).
//
// Every texel is the channel sampled at that position by the program's one
// sampling rule (SampleCell::weighBilinear), exactly what
// DataChannel::sampleNormalised(x, y) gives: on a uniform grid a texel lies
// on a node and holds that node's value, on a graded one it is the bilinear
// blend of its cell, so the picture shows each value where the read-out
// reports it.
// The cell search is done once per column and once per row: the
// column of the cell around a texel depends only on x, its row only on y.
// On a rectilinear grid (every node at its column's x and its row's y, all at
// one z) the bilinear fractions are one per column and one per row too, and
// the weights of a whole row are computed at once; a data texel then costs
// about as much as a bilinear resample. Other grids weigh the actual node
// positions texel by texel (SampleCell::weighCell).
// Rows are independent of each other: they are computed on several threads
// at once (threadCount()), each thread taking the next row not yet taken, and
// the result is the same, bit for bit, whatever the number of threads.
// Texels outside the grid's bounding box (possible on the first row, where
// y = 1 may round past the top) go through sampleNormalised itself, so its
// "Outside of the dataset" line appears exactly where it would.
class FieldTexels
{
public:
    // Called before each row is computed, with the row number; rows are
    // announced in order, one at a time, from whichever thread takes them.
    using RowStarted = std::function<void(int row)>;

    // The grid must stay alive and unchanged while this object is used.
    explicit FieldTexels(const GridGeometry &grid);

    // Longitude-latitude grid (x, y in degrees): vector texels point along
    // (a / cos(latitude), b) (GeographicScale) while B stays |(a, b)|.
    void setGeographic(bool value) { geographic = value; }

    const GridGeometry &gridGeometry() const { return grid; }
    int width() const { return columnCount; }     // texels per row
    int height() const { return rowCount; }       // rows

    // Threads the computations use: the processor's cores unless set; 1
    // computes on the calling thread alone. Small images always take one, and
    // no thread takes fewer than 32768 texels.
    int threadCount() const { return threads; }
    void setThreadCount(int count);

    // Vector texels, three floats R, G, B per texel (encodeVector of the
    // samples of velocityX and velocityY), at offset (r * width() + c) * 3.
    void computeVectorTexels(const DataChannel &velocityX, const DataChannel &velocityY,
                             float *texels, const RowStarted &rowStarted = RowStarted()) const;
    // Data texels, channel.normalise(sample) per texel, at offset r * width() + c.
    void computeDataTexels(const DataChannel &channel, float *texels,
                           const RowStarted &rowStarted = RowStarted()) const;
    // Rows firstRow ... firstRow + count - 1 of the same images, row firstRow
    // at texels[0]: a band of the image, so that a large one can be built
    // and uploaded a part at a time.
    void computeVectorRows(const DataChannel &velocityX, const DataChannel &velocityY, int firstRow, int count,
                           float *texels, const RowStarted &rowStarted = RowStarted()) const;
    void computeDataRows(const DataChannel &channel, int firstRow, int count, float *texels,
                         const RowStarted &rowStarted = RowStarted()) const;
    // The data texels before normalisation: the channel's samples. Turned
    // into data texels by normaliseTexels with the channel's range, they
    // equal computeDataTexels' bit for bit, so the range may be chosen later.
    void computeSampleTexels(const DataChannel &channel, float *samples) const;
    // (sample - min) / (max - min) in place, as DataChannel::normalise does
    // it (every texel that is a number 0 when max > min does not hold).
    static void normaliseTexels(float min, float max, float *texels, size_t count);

    // The same images sampled texel by texel, through SampleCell inside the
    // grid and sampleNormalised outside it: the reference the fast
    // computation must match bit for bit.
    void sampleVectorTexels(const DataChannel &velocityX, const DataChannel &velocityY,
                            float *texels) const;
    void sampleDataTexels(const DataChannel &channel, float *texels) const;

    // Normalised sample position of a texel.
    float columnPosition(int column) const;
    float rowPosition(int row) const;

    // Vector texels where the velocity is missing (a sample that is not a
    // number, see SampleCell::sampleAroundMissing) hold NaN in R, G and B.
    // Velocity samples a (x) and b (y) as texel R, G, B. A sample of exactly 0
    // counts as 0.0001, so the vector is never zero. With v = (-b, -a),
    // R = 0.5 + 0.5 v.x / |v|, G = 0.5 + 0.5 v.y / |v|, B = |v|. Read back,
    // (1 - 2G, 2R - 1) = (a, -b) / |v| is the unit direction along the columns
    // and down the rows. The storage order plays no part: the raster is the
    // same for either.
    // Where |v| in single precision leaves the range of normal floats (a
    // component beyond about 1.8e19, or both below about 1e-19) it is taken
    // in double precision, so that the direction survives.
    static void encodeVector(float a, float b, float *rgb);
    // The same for samples taken in double precision; the direction is formed
    // in double precision, B is |v| rounded to float (infinite beyond its range).
    static void encodeVector(double a, double b, float *rgb);

    // Smallest power of two >= n; 1 for n <= 1.
    static int nextPowerOfTwo(int n);
    // Texture size along one axis for n texels of content: n itself when
    // textures may have any size, else nextPowerOfTwo(n).
    static int textureSize(int n, bool nonPowerOfTwo);

private:
    // A vector length that is a normal float, neither zero nor infinite.
    static bool lengthInRange(float length);

    // Where one texel column (or row) lies in the grid: the cell search of
    // GridGeometry::findNode done once for the whole column.
    struct AxisCell
    {
        float position = 0.0f;      // world coordinate of the samples
        bool inside = false;        // within the bounding box on this axis
        // "Found" is the cell's corner (i, j) on this axis: the node the
        // search found, or the next one in place of the first (SampleCell).
        int index = 0;              // i (for a column) or j (for a row)
        int offset = 0;             // linear-index contribution of the found node
        bool hasPrevious = false;   // a node before the found one exists
        // With a previous node: how far position lies from it towards the
        // found one along the first row or column (SampleCell::bilinearFraction).
        double fraction = 1.0;
    };

    // Corner indices and weights of one texel, as SampleCell::weighBilinear.
    struct CellWeights
    {
        int corners[4];
        float weights[4];
    };

    // Corner weights of every texel of one regular row (rectilinear grid,
    // with cells); entry c of weights[k] belongs to column c.
    struct RowWeights
    {
        explicit RowWeights(int columns);
        std::vector<float> weights[4];
    };

    // Per-thread working rows of the row computations.
    struct RowScratch
    {
        explicit RowScratch(int columns);
        RowWeights rowWeights;
        std::vector<float> samplesX;
        std::vector<float> samplesY;
    };
    // Runs computeRow(row, scratch) for rows firstRow ... firstRow + count - 1
    // on threadCount() threads (fewer for small bands).
    void forEachRow(int firstRow, int count, const RowStarted &rowStarted,
                    const std::function<void(int row, RowScratch &scratch)> &computeRow) const;
    void computeVectorRow(const DataChannel &velocityX, const DataChannel &velocityY, int row,
                          RowScratch &scratch, float *rowTexels) const;
    void computeDataRow(const DataChannel &channel, int row, RowScratch &scratch, float *rowTexels,
                        bool normalised = true) const;

    void prepareColumns();
    void prepareRows();
    bool checkRectilinear() const;
    // Whether row r can use computeRowWeights.
    bool regularRow(int row) const;
    void computeRowWeights(const AxisCell &row, RowWeights &rowWeights) const;
    void cellWeights(const AxisCell &column, const AxisCell &row, CellWeights &cell) const;
    float sampleAt(const DataChannel &channel, const CellWeights &cell) const;
    float sampleAt(const DataChannel &channel, int node, const RowWeights &rowWeights, int column) const;
    // Samples of a regular row (see regularRow) into samples[0 .. width()).
    void sampleRow(const DataChannel &channel, int row, const RowWeights &rowWeights, float *samples) const;
    void encodeRow(const DataChannel &velocityX, const DataChannel &velocityY, int row,
                   const float *samplesX, const float *samplesY, float *rowTexels) const;
    // The eastward factor of a row at world y (1 unless geographic).
    float eastwardFactor(float y) const;
    // Texel from samples a, b (encodeVector), the direction's x part scaled by
    // factor and B the length of (a, b); NaN where a or b is not a number.
    static void encodeScaled(float a, float b, float factor, float *rgb);
    // Re-encodes a texel whose float samples a, b overflowed although the
    // cell's corners are finite (velocities near the float limit, whose
    // weighted sum rounds past it): sampled again in double precision.
    static void encodeOverflowed(const DataChannel &velocityX, const DataChannel &velocityY,
                                 const int corners[4], const float weights[4], float *rgb);
    // One texel sampled as samplePoint would do it, from the prepared cells.
    float sampleTexel(const DataChannel &channel, int column, int row) const;
    // Corners and weights of the cell SampleCell takes at normalised position
    // (x, y); false (arrays unspecified) outside the grid.
    bool pointCell(float x, float y, int corners[4], float weights[4]) const;
    // Vector texel (column, row) sampled point by point into rgb.
    void sampleVectorTexel(const DataChannel &velocityX, const DataChannel &velocityY, int column, int row,
                           float *rgb) const;
    // The channel at normalised position (x, y), point by point.
    float samplePoint(const DataChannel &channel, float x, float y) const;

    const GridGeometry &grid;
    int columnCount;
    int rowCount;
    int columnStride;               // linear-index step from column i to i + 1
    int rowStride;                  // linear-index step from row j to j + 1
    bool rectilinear;               // every node lies at (column x, row y, min z)
    bool hasCells;                  // two columns and two rows at least (SampleCell)
    bool geographic = false;        // x, y are longitude, latitude in degrees
    float sampleZ;                  // world z of every sample position
    int threads;                    // threads the row computations use
    std::vector<AxisCell> columns;  // columns[c]: the cell column of texel column c
    std::vector<AxisCell> rows;     // rows[r]: the cell row of texel row r
    // The same per column, laid out for the row loops of rectilinear grids.
    std::vector<double> columnFractions;        // columns[c].fraction
    std::vector<unsigned char> regularColumn;   // inside, with a column before the found one
    std::vector<int> columnOffsets;             // columns[c].offset
    // The longest run of regular columns, [regularBegin, regularEnd): the
    // row loops sample it without asking column by column.
    int regularBegin = 0;
    int regularEnd = 0;
};
