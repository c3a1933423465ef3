#pragma once

class DataChannel;
class GridGeometry;
struct Vector3;

// The cell over which the view samples a channel at a point of the grid, for
// the picture (FieldTexels) and the read-out under the cursor (FieldProbe)
// alike. Needs no GL.
//
// Corner (i, j) of the cell is the node the search finds (the first column
// and row whose coordinate is not below the point); the others lie to its
// left and below, and each corner weighs the squared distance from the point
// to the corner opposite it (GridGeometry::getCellWeights). On the grid's
// first column or row that cell has no corners to the left or below and every
// weight would be 0, so a point there takes the cell to its right or above
// instead. A grid of a single row or column has no cell at all: the node
// found stands for the point, with weight 1.
class SampleCell
{
public:
    // Whether the grid has cells to weigh over: two columns and two rows at least.
    static bool gridHasCells(const GridGeometry &grid);

    // Column (or row) of corner (i, j) for a point whose search found column
    // (or row) found: the found one, or 1 in place of the first where the grid
    // has cells.
    static int cornerIndex(int found, bool gridHasCells) { return found == 0 && gridHasCells ? 1 : found; }

    // Corner node indices and normalised weights for world position p, which
    // must lie within the grid's bounding box. Absent corners get index 0 and
    // weight 0.
    static void weigh(const GridGeometry &grid, const Vector3 &p, int corners[4], float weights[4]);
    // The read-out's weighting over the same cell: bilinear where the cell's
    // corners form an axis-parallel rectangle (every cell of a rectilinear
    // grid), so a point on a node reads that node's value exactly and a
    // point between nodes their linear interpolation; weigh's rule in a cell
    // of any other shape.
    static void weighBilinear(const GridGeometry &grid, const Vector3 &p, int corners[4], float weights[4]);
    // How far at lies from low towards high, clamped to 0 ... 1: the fraction
    // weighBilinear weighs by, in double precision, so that a point on a node
    // gives exactly 0 or 1.
    static double bilinearFraction(float at, float low, float high);

    // The channel's value from the corners and weights of weigh, summed in
    // the order DataChannel::sample sums them. Where that sum is not a number
    // it goes through sampleAroundMissing.
    static float sample(const DataChannel &channel, const int corners[4], const float weights[4]);
    // The rule for cells with missing corners (values that are not a number):
    // the point has no data (NaN) when its nearest corner, the one of largest
    // weight (the first of equals), is missing; otherwise the corners that
    // hold a number and weigh anything share the whole weight. So the no-data
    // area ends half way between a missing and a present node, as nearest-node
    // regions do: it neither spreads into the cells around a missing node nor
    // takes whole cells.
    static float sampleAroundMissing(const float values[4], const float weights[4]);
    // The same sum in double precision, where four values near the float
    // limit cannot overflow; false (value unset) when a corner's value is not
    // a finite number.
    static bool sampleInDouble(const DataChannel &channel, const int corners[4], const float weights[4],
                               double &value);
};
