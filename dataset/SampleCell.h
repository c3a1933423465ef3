#pragma once

class DataChannel;
class GridGeometry;
struct Vector3;

// How the program samples a channel between the nodes of a grid: one rule
// for the picture's texels, the arrows, the clicked and the evenly spaced
// streamlines and the read-out under the cursor. Needs no GL.
//
// The cell around a point is found by the node search: its corner (i, j) is
// the node GridGeometry::findNode returns (the first column and row whose
// coordinate is not below the point); the other corners lie to its left and
// below. On the grid's first column or row there is nothing to the left or
// below, so a point there takes the cell to its right or above instead. The
// corners are weighed bilinearly: a point on a node takes that node's value
// exactly, a point between nodes the linear blend along each axis. Where the
// cell is no axis-parallel rectangle (a grid whose nodes leave their column
// and row lines) the point's bilinear coordinates in the quadrilateral are
// found by inverting the bilinear map, which again is exact at the corners.
// A grid of a single row or column has no cell at all: the node found stands
// for the point, with weight 1.
//
// Corner k of a cell: 0 (i, j), 1 (i - 1, j), 2 (i - 1, j - 1), 3 (i, j - 1).
class SampleCell
{
public:
    // Whether the grid has cells to weigh over: two columns and two rows at least.
    static bool gridHasCells(const GridGeometry &grid);

    // Column (or row) of corner (i, j) for a point whose search found column
    // (or row) found: the found one, or 1 in place of the first where the grid
    // has cells.
    static int cornerIndex(int found, bool gridHasCells) { return found == 0 && gridHasCells ? 1 : found; }

    // Corner node indices and weights (summing to 1) for world position p,
    // which must lie within the grid's bounding box (GridGeometry::contains).
    // On a grid without cells corners 1 to 3 get index 0 and weight 0.
    static void weighBilinear(const GridGeometry &grid, const Vector3 &p, int corners[4], float weights[4]);
    // The same for the cell whose corner (i, j) is given (i, j >= 1, as
    // cornerIndex gives them on a grid with cells): for callers that have
    // done the search once for a whole row or column of points.
    static void weighCell(const GridGeometry &grid, int i, int j, const Vector3 &p, int corners[4],
                          float weights[4]);
    // How far at lies from low towards high, clamped to 0 ... 1, in double
    // precision, so that a point on a node gives exactly 0 or 1. A cell of no
    // width (low == high, repeated coordinates) gives 1: the found node.
    static double bilinearFraction(float at, float low, float high);
    // Corner weights from the fractions fx along x and fy along y, each
    // rounded once to float. Inline: the texture builder runs it per texel.
    static void bilinearWeights(double fx, double fy, float weights[4])
    {
        weights[0] = float(fx * fy);
        weights[1] = float((1.0 - fx) * fy);
        weights[2] = float((1.0 - fx) * (1.0 - fy));
        weights[3] = float(fx * (1.0 - fy));
    }

    // The channel's value from the corners and weights of weighBilinear.
    // Where that sum is not a number it goes through sampleAroundMissing.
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

private:
    // Bilinear coordinates (s along the lower edge from corner 2 to 3, t
    // from corner 2 to 1) of p in the quadrilateral of the four corner
    // positions, clamped to the unit square.
    static void invertBilinear(const Vector3 corner[4], const Vector3 &p, double &s, double &t);
};
