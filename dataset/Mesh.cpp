/*
 * Stores a model grid either as a lattice, whose cells are computed from their number, or as
 * explicit node lists per cell. A set call first resets the whole object, then checks the input
 * and moves it in, so masks have to be set afterwards. For a geographic lattice it then compares
 * distances on the unit sphere and appends seam cells where edges meet. cellNodes hides these
 * differences from its callers, and cellExcluded builds on it to test masks and positions.
 */
#include "dataset/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A geographic node as a point on the unit sphere, for distances that do not
// care where longitudes wrap.
struct UnitPoint
{
    double x = 0.0, y = 0.0, z = 0.0;
    bool valid = false;
};

// Longitudes a whole turn apart, such as 359.5 and -0.5, give the same point up to rounding. A NaN
// or infinite coordinate returns early with valid still false; callers must test it, because x, y
// and z are then just zeros.
UnitPoint unitPoint(float longitude, float latitude)
{
    UnitPoint p;
    if (!std::isfinite(longitude) || !std::isfinite(latitude))
        return p;
    const double radians = 3.14159265358979323846 / 180.0;
    const double lon = double(longitude) * radians;
    const double lat = double(latitude) * radians;
    p.x = std::cos(lat) * std::cos(lon);
    p.y = std::cos(lat) * std::sin(lon);
    p.z = std::sin(lat);
    p.valid = true;
    return p;
}

double chord(const UnitPoint &a, const UnitPoint &b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A gap counts as one more cell when it is at most this many times the
// spacing of the cells beside it.
constexpr double seamTolerance = 2.5;

} // namespace

bool Mesh::setStructured(int columns, int rows, std::vector<float> x, std::vector<float> y, bool isGeographic)
{
    *this = Mesh();
    if (columns < 2 || rows < 2) {
        lastProblem = "a structured mesh needs at least 2 x 2 nodes, not " + std::to_string(columns) + " x "
                      + std::to_string(rows);
        return false;
    }
    // The product is taken in 64 bits before an int holds it. Seams add at most rows - 1 cyclic
    // cells and fewer than columns fold cells, so cell numbers also stay below columns x rows and
    // fit an int.
    if ((long long)columns * rows > std::numeric_limits<int>::max() / 2) {
        lastProblem = "a structured mesh of " + std::to_string(columns) + " x " + std::to_string(rows)
                      + " nodes has too many nodes";
        return false;
    }
    const size_t nodes = size_t(columns) * size_t(rows);
    if (x.size() != nodes || y.size() != nodes) {
        lastProblem = "a structured mesh of " + std::to_string(columns) + " x " + std::to_string(rows)
                      + " nodes needs " + std::to_string(nodes) + " positions";
        return false;
    }
    xs = std::move(x);
    ys = std::move(y);
    structured = true;
    geographic = isGeographic;
    columnCount = columns;
    rowCount = rows;
    if (geographic)
        findSeams();
    return true;
}

bool Mesh::setUnstructured(std::vector<float> x, std::vector<float> y, std::vector<int> cellStarts,
                           std::vector<int> cellNodes, bool isGeographic)
{
    *this = Mesh();
    if (x.size() != y.size() || x.size() > size_t(std::numeric_limits<int>::max() / 2)) {
        lastProblem = "the mesh has " + std::to_string(x.size()) + " x but " + std::to_string(y.size())
                      + " y positions";
        return false;
    }
    // Together with the per-cell check below this bounds the offsets: the first is 0, the last is
    // the list's length, and a descending pair gives a count under 3. Offsets 0, 3, 7 describe a
    // triangle and a quadrilateral over 7 entries.
    if (cellStarts.size() < 2 || cellStarts.front() != 0 || size_t(cellStarts.back()) != cellNodes.size()) {
        lastProblem = "the mesh's cell offsets do not fit its " + std::to_string(cellNodes.size()) + " cell nodes";
        return false;
    }
    const int nodes = int(x.size());
    for (size_t c = 0; c + 1 < cellStarts.size(); ++c) {
        const int count = cellStarts[c + 1] - cellStarts[c];
        if (count < 3 || count > maxCellNodes) {
            lastProblem = "cell " + std::to_string(c) + " of the mesh has " + std::to_string(count)
                          + " nodes (3 to " + std::to_string(maxCellNodes) + " fit)";
            return false;
        }
    }
    for (size_t k = 0; k < cellNodes.size(); ++k) {
        if (cellNodes[k] < 0 || cellNodes[k] >= nodes) {
            lastProblem = "the mesh's cells name node " + std::to_string(cellNodes[k]) + ", but it has "
                          + std::to_string(nodes) + " nodes";
            return false;
        }
    }
    xs = std::move(x);
    ys = std::move(y);
    starts = std::move(cellStarts);
    connectivity = std::move(cellNodes);
    geographic = isGeographic;
    return true;
}

bool Mesh::setNodeMask(std::vector<unsigned char> mask)
{
    if (!mask.empty() && mask.size() != xs.size())
        return false;
    nodeFlags = std::move(mask);
    return true;
}

bool Mesh::setCellMask(std::vector<unsigned char> mask)
{
    // Seam cells take no flags. The length is measured against the current geometry, so the mesh
    // must be set first.
    if (!mask.empty() && mask.size() != size_t(fileCellCount()))
        return false;
    cellFlags = std::move(mask);
    return true;
}

int Mesh::fileCellCount() const
{
    if (structured)
        return (columnCount - 1) * (rowCount - 1);
    return starts.empty() ? 0 : int(starts.size()) - 1;
}

int Mesh::cellNodeCount(int cell) const
{
    if (structured)
        return 4;
    return starts[size_t(cell) + 1] - starts[size_t(cell)];
}

int Mesh::cellNodes(int cell, int *nodes) const
{
    if (structured) {
        const int fileCells = fileCellCount();
        if (cell >= fileCells) {
            const int *seam = &seamCorners[size_t(cell - fileCells) * 4];
            std::copy(seam, seam + 4, nodes);
            return 4;
        }
        // With 5 columns a row has 4 cells, so cell 6 is j = 1, i = 2; its first node is 1 * 5 + 2
        // = 7 and its corners are 7, 8, 13, 12.
        const int j = cell / (columnCount - 1);
        const int i = cell - j * (columnCount - 1);
        const int first = j * columnCount + i;
        nodes[0] = first;
        nodes[1] = first + 1;
        nodes[2] = first + columnCount + 1;
        nodes[3] = first + columnCount;
        return 4;
    }
    const int begin = starts[size_t(cell)];
    const int count = starts[size_t(cell) + 1] - begin;
    std::copy(connectivity.begin() + begin, connectivity.begin() + begin + count, nodes);
    return count;
}

bool Mesh::cellExcluded(int cell) const
{
    // A seam cell's number lies past the end of the flags, hence the bound before indexing. It can
    // still be excluded through its corners below.
    if (!cellFlags.empty() && cell < fileCellCount() && !cellFlags[size_t(cell)])
        return true;
    int nodes[maxCellNodes];
    const int count = cellNodes(cell, nodes);
    for (int k = 0; k < count; ++k) {
        const size_t n = size_t(nodes[k]);
        if (!std::isfinite(xs[n]) || !std::isfinite(ys[n]))
            return true;
        if (!nodeFlags.empty() && !nodeFlags[n])
            return true;
    }
    return false;
}

size_t Mesh::heldBytes() const
{
    return (xs.capacity() + ys.capacity()) * sizeof(float)
           + (starts.capacity() + connectivity.capacity() + seamCorners.capacity()) * sizeof(int)
           + nodeFlags.capacity() + cellFlags.capacity();
}

void Mesh::findSeams()
{
    // Order matters: the fold search takes a non-empty seamCorners to mean that the rows wrap
    // around.
    addCyclicSeam();
    addFoldSeam();
}

// The last column joins the first when, in every row, the step from one to
// the other is about the step between the columns beside it. A last column
// that repeats the first (a step of 0 everywhere) already closes the grid.
void Mesh::addCyclicSeam()
{
    // With two columns the closing gap and the spacing would be measured between the same pair of
    // nodes, so such a grid would look closed.
    if (columnCount < 3)
        return;
    bool anyGap = false;
    int rowsSeen = 0;
    for (int j = 0; j < rowCount; ++j) {
        const size_t row = size_t(j) * size_t(columnCount);
        const UnitPoint last = unitPoint(xs[row + size_t(columnCount) - 1], ys[row + size_t(columnCount) - 1]);
        const UnitPoint beforeLast = unitPoint(xs[row + size_t(columnCount) - 2], ys[row + size_t(columnCount) - 2]);
        const UnitPoint first = unitPoint(xs[row], ys[row]);
        const UnitPoint second = unitPoint(xs[row + 1], ys[row + 1]);
        if (!last.valid || !beforeLast.valid || !first.valid || !second.valid)
            continue;
        // On the equator, 360 columns from 0.5 to 359.5 degrees leave a gap equal to the spacing,
        // and the row passes. A row from 0 to 90 in steps of 1 has a gap of 1.414 against an
        // allowance of 2.5 * 0.01745 = 0.044, and that one row rejects the seam.
        const double gap = chord(last, first);
        const double spacing = std::max(chord(beforeLast, last), chord(first, second));
        if (gap > seamTolerance * spacing)
            return;
        if (gap > 1e-6 * spacing)
            anyGap = true;
        ++rowsSeen;
    }
    if (!anyGap || rowsSeen == 0)
        return;
    for (int j = 0; j + 1 < rowCount; ++j) {
        const int row = j * columnCount;
        // Corners follow the order of a regular cell: with 4 columns the first seam cell is 3, 0,
        // 4, 7.
        seamCorners.insert(seamCorners.end(),
                           {row + columnCount - 1, row, row + columnCount, row + 2 * columnCount - 1});
    }
}

// A tripolar grid's top row folds onto itself: node i of the top row meets
// node (k - i) of the same row, k fixed, across the fold. The fold is joined
// when, for every node of the top row, its partner lies about one row
// spacing away.
void Mesh::addFoldSeam()
{
    if (columnCount < 4 || rowCount < 3)
        return;
    const size_t top = size_t(rowCount - 1) * size_t(columnCount);
    const size_t below = top - size_t(columnCount);
    const bool cyclic = !seamCorners.empty();
    auto topPoint = [&](int i) { return unitPoint(xs[top + size_t(i)], ys[top + size_t(i)]); };
    auto belowPoint = [&](int i) { return unitPoint(xs[below + size_t(i)], ys[below + size_t(i)]); };

    // The partner of a node a quarter along the row: the nearest node of the
    // row that is not one of its neighbours.
    const int probe = columnCount / 4;
    const UnitPoint probePoint = topPoint(probe);
    if (!probePoint.valid)
        return;
    int partner = -1;
    double nearest = std::numeric_limits<double>::max();
    for (int i = 0; i < columnCount; ++i) {
        const int apart = std::abs(i - probe);
        if (apart <= 1 || (cyclic && columnCount - apart <= 1))
            continue;
        const UnitPoint p = topPoint(i);
        if (p.valid && chord(p, probePoint) < nearest) {
            nearest = chord(p, probePoint);
            partner = i;
        }
    }
    if (partner < 0)
        return;
    // One pair fixes k for the whole row: 90 + 269 = 359 sends node 0 to 359 and node 100 to 259.
    const int sum = probe + partner;
    auto mirror = [&](int i) {
        const int m = sum - i;
        // The second modulo brings a negative m back into range: with 360 columns and k = 358,
        // node 359 gives -1 and then 359. Without wrapping, -1 marks a node that has no partner.
        if (cyclic)
            return ((m % columnCount) + columnCount) % columnCount;
        return m >= 0 && m < columnCount ? m : -1;
    };
    bool anyGap = false;
    for (int i = 0; i < columnCount; ++i) {
        const int m = mirror(i);
        if (m < 0)
            continue;
        const UnitPoint p = topPoint(i);
        const UnitPoint q = topPoint(m);
        const UnitPoint down = belowPoint(i);
        if (!p.valid || !q.valid || !down.valid)
            continue;
        const double spacing = chord(p, down);
        const double gap = chord(p, q);
        // The probe's partner was only a guess, and a single node too far from its mirror refutes
        // it. If practically no gap is found anywhere, the top row already repeats itself and
        // needs no cells.
        if (gap > seamTolerance * spacing)
            return;
        if (gap > 1e-6 * spacing)
            anyGap = true;
    }
    if (!anyGap)
        return;
    const int steps = cyclic ? columnCount : columnCount - 1;
    // With 8 cyclic columns and k = 7, step 0 gives top-row nodes 0, 1, 6, 7. Step 6 gives the
    // same cell as 6, 7, 0, 1 and is dropped because 6 < 0 is false. Steps 3 and 7, at the turns,
    // would name two nodes twice and fail as 3 < 3 and 7 < 7.
    for (int i = 0; i < steps; ++i) {
        const int next = (i + 1) % columnCount;
        const int m = mirror(i);
        const int mNext = mirror(next);
        // Cell i and the cell of its partner are one cell seen from either
        // side of the fold: keep one of them.
        if (m < 0 || mNext < 0 || !(i < mNext))
            continue;
        const int t = int(top);
        seamCorners.insert(seamCorners.end(), {t + i, t + next, t + mNext, t + m});
    }
}
