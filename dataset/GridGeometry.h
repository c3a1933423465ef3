#pragma once

#include "common/Vector3.h"

#include <cstdio>
#include <string>
#include <vector>

// The nodes of a two-dimensional structured grid read from a grid file
// (".gri") or given by its axes: node counts along x and y, the position of
// every node, the bounding corners and the order in which the nodes are stored.
//
// A rectilinear grid (every node at its column's x, its row's y and node 0's
// z, the common case) keeps only its two axes, and a node's position is put
// together from them when asked for; any other grid keeps a position per node.
// Both answer every accessor alike.
//
// Node (i, j) has x index i in [0, dimX) and y index j in [0, dimY). The file
// stores the nodes either with x varying fastest (linear index j * dimX + i)
// or, when the grid is "flipped", with y varying fastest (i * dimY + j). The
// x coordinate of column i is that of node (i, 0) and the y coordinate of row
// j that of node (0, j); both grow with the index, which every lookup relies
// on and readGrid enforces.
//
// Positions are world coordinates as stored in the file; normalised positions
// map the bounding box onto the unit square. -1 stands for a missing node
// wherever a linear node index is returned.
class GridGeometry
{
public:
    // Most nodes a grid may have: node indices and the node counts of a
    // few floats per node stay within a 32-bit int (offsets into interleaved
    // records are taken in size_t). Beyond it, or beyond what the machine's
    // memory holds at leastBytesPerNode, readGrid refuses the grid with a
    // line naming the limit.
    static constexpr int maxNodes = 0x7fffffff / 4;
    // The least a node costs once loaded: its position and a velocity of
    // three floats plus its magnitude.
    static constexpr int leastBytesPerNode = 28;
    // The machine's physical memory in bytes; 0 when it cannot be told.
    static unsigned long long physicalMemoryBytes();
    // Why readGrid refuses a grid of dimX x dimY nodes on a machine with
    // memoryBytes of memory (0: not known, no memory limit): dimensions that
    // are not positive, more than maxNodes (the node index limit) or more than
    // memoryBytes hold at leastBytesPerNode (the memory limit). Empty when the
    // grid may be read.
    static std::string nodeCountProblem(int dimX, int dimY, unsigned long long memoryBytes);

    GridGeometry() = default;
    GridGeometry(const GridGeometry &) = delete;
    GridGeometry &operator=(const GridGeometry &) = delete;

    // Reads the node records that follow the 40-byte header in the grid file.
    // header: the header text (at most 40 bytes, up to the first zero byte);
    // file: the grid file, positioned just behind the header; swap: reverse
    // the bytes of every float; fileName: names the file in error lines.
    // Writes the dimension, storage-order and boundary lines to standard
    // output and error lines to standard error. On false the grid is empty.
    bool readGrid(const std::string &header, std::FILE *file, bool swap,
                  const std::string &fileName = std::string());

    // A grid given by its axes: column i at x = columnXs[i], row j at
    // y = rowYs[j], stored with x varying fastest. Both axes must be finite
    // and strictly increasing with at least two nodes each, and their product
    // at most maxNodes; false, leaving the grid empty, otherwise. Writes the
    // dimension and boundary lines to standard output as readGrid does.
    bool setAxes(const std::vector<float> &columnXs, const std::vector<float> &rowYs);

    // One column more at x (beyond the last one) on a rectilinear grid stored
    // with x varying fastest, quietly; false, changing nothing, for any other.
    bool appendColumn(float x);

    // Length of one run of the storage order, and the number of runs.
    int getWidth() const { return flipped ? dimY : dimX; }
    int getHeight() const { return flipped ? dimX : dimY; }
    int getDimX() const { return dimX; }
    int getDimY() const { return dimY; }
    int getNodeCount() const { return dimX * dimY; }
    bool isFlipped() const { return flipped; }

    int getIndex(int i, int j) const { return flipped ? i * dimY + j : j * dimX + i; }
    int getColumn(int n) const { return flipped ? n / dimY : n % dimX; }
    int getRow(int n) const { return flipped ? n % dimY : n / dimX; }
    int getLeftNeighbour(int n) const;
    int getLowerNeighbour(int n) const;

    Vector3 getPosition(int n) const
    {
        return nodes.empty() ? Vector3(getPositionX(n), getPositionY(n), axesZ) : nodes[static_cast<size_t>(n)];
    }
    // getPosition(getIndex(i, j)), without dividing the index back into
    // column and row on a rectilinear grid.
    Vector3 getPositionAt(int i, int j) const
    {
        return nodes.empty() ? Vector3(columnX[static_cast<size_t>(i)], rowY[static_cast<size_t>(j)], axesZ)
                             : nodes[static_cast<size_t>(getIndex(i, j))];
    }
    float getPositionX(int n) const
    {
        return nodes.empty() ? columnX[static_cast<size_t>(getColumn(n))] : nodes[static_cast<size_t>(n)].x;
    }
    float getPositionY(int n) const
    {
        return nodes.empty() ? rowY[static_cast<size_t>(getRow(n))] : nodes[static_cast<size_t>(n)].y;
    }
    // Every node lies at its column's x, its row's y and node 0's z; the grid
    // then holds its axes only. False for an empty grid.
    bool isRectilinear() const { return dimX > 0 && nodes.empty(); }
    // x of column i and y of row j (the axes of a rectilinear grid; the first
    // row's and column's coordinates of any other).
    const std::vector<float> &getColumnXs() const { return columnX; }
    const std::vector<float> &getRowYs() const { return rowY; }
    // Bytes the grid holds for its nodes: the axes, plus 12 per node when it
    // is not rectilinear.
    size_t heldBytes() const;

    const Vector3 &getMin() const { return min; }
    const Vector3 &getMax() const { return max; }
    const Vector3 &getExtent() const { return extent; }

    // The node at or above and to the right of world position p: on each axis
    // the first node whose coordinate is not less than p's, clamped to the
    // last one. Binary search over the column and row coordinates, O(log n).
    // -1 on an empty grid.
    int findNode(const Vector3 &p) const;
    // The same result by scanning the first row and column node by node, as
    // the reference for findNode.
    int findNodeLinear(const Vector3 &p) const;

    // p lies within the bounding corners (inclusive, x and y only) of a grid that has nodes.
    bool contains(const Vector3 &p) const;

    // World position to unit-square position and back. An axis with zero
    // extent (a grid of one row or one column) normalises to 0.
    Vector3 normalisePosition(const Vector3 &p) const;
    Vector3 denormalisePosition(const Vector3 &p) const;

    // Back to the empty grid: no nodes, zero dimensions and corners.
    void clear();

private:
    // Column i and row j of the node findNode returns.
    void findColumnAndRow(const Vector3 &p, int &i, int &j) const;
    bool checkNodeCount(const std::string &fileName) const;
    // Reads the records in blocks: a rectilinear grid keeps its axes only,
    // any other is read again whole into nodes. Sets min, max, flipped and
    // the axes; orderFits tells whether the first nodes fit a storage order.
    bool readNodes(std::FILE *file, bool swap, bool &orderFits);
    // Reads every record into nodes (grids that are not rectilinear).
    bool readAllNodes(std::FILE *file, long start, bool swap);
    // One pass over the records in blocks: fills the axis across the runs
    // from each run's first node and tells whether every node lies on the axes.
    bool streamRectilinear(std::FILE *file, bool swap, const std::vector<Vector3> &head);
    // Sets flipped from the first nodes (first) and the last one (max);
    // false when they fit neither order.
    bool detectStorageOrder(const Vector3 *first);
    // Nodes 0 .. count - 1 all have node 0's coordinate on axis (0 x, 1 y).
    static bool firstNodesShare(const Vector3 *first, int count, int axis);
    bool firstRunEndsAtTheTop(const Vector3 *first) const;
    bool checkStorageOrderFits(bool orderFits, const std::string &fileName) const;
    bool checkCoordinatesFinite(const std::string &fileName) const;
    bool checkCoordinatesGrow(const std::string &fileName) const;

    int dimX = 0;
    int dimY = 0;
    Vector3 min;                    // position of the node at linear index 0
    Vector3 max;                    // position of the node at the last linear index
    Vector3 extent;                 // max - min
    std::vector<Vector3> nodes;     // node positions in storage order; empty when rectilinear
    float axesZ = 0.0f;             // z of every node of a rectilinear grid
    bool flipped = false;           // true: y varies fastest
    std::vector<float> columnX;     // columnX[i]: x of node (i, 0), for findNode
    std::vector<float> rowY;        // rowY[j]: y of node (0, j), for findNode
};
