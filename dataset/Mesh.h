#pragma once

#include <string>
#include <vector>

// A model grid as the model computed on it: nodes at positions of their own
// and cells between them, with the values of a field on the nodes or on the
// cells. Every reader that meets a grid that is not rectilinear (curvilinear,
// staggered once averaged, triangles, polygons) describes it with a Mesh and
// leaves the resampling onto the view to ResampledMesh. Knows no file format.
//
// Positions are world coordinates: longitude and latitude in degrees on a
// geographic mesh, else projection or model x and y. Node n lies at
// (x[n], y[n]); a node whose x or y is not a number has no position, and the
// cells that use it are left out.
//
// Two kinds of cells:
// - Structured: columns x rows nodes, node (i, j) at index j * columns + i.
//   Cell (i, j), for i < columns - 1 and j < rows - 1, is the quadrilateral of
//   nodes (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1), at cell index
//   j * (columns - 1) + i. On a geographic mesh the grid may close on itself
//   (global ocean grids): a last column one spacing short of the first, or a
//   top row folded onto itself (tripolar grids), are joined by seam cells
//   that follow the regular cells (see seamCellCount()). Seam cells only fill
//   what the regular cells leave empty.
// - Unstructured: cell c has the nodes cellNodes[cellStarts[c]] …
//   cellNodes[cellStarts[c + 1] - 1], three or more, in order around it
//   (either sense). Triangles interpolate barycentrically, quadrilaterals
//   bilinearly, larger polygons over the triangles of a fan from their first
//   node.
//
// A field's values lie on the nodes, one per node, or on the cells, one per
// cell of the file (fields of one mesh may differ): structured cell (i, j) at j * (columns - 1)
// + i, unstructured cell c at c; seam cells carry no values of their own, so
// values on cells leave them no data.
//
// The mask says where there is no data at all (land in an ocean model): a
// masked node takes every cell around it out, a masked cell itself. A value
// that is not a number (a timestep's missing value) makes the texels of every
// cell it is a corner of no data in that timestep only.
class Mesh
{
public:
    enum class ValueLocation { Nodes, Cells };

    Mesh() = default;

    // A structured grid of columns x rows nodes (both at least 2) with
    // positions x and y in node order. geographic: x is longitude and y
    // latitude in degrees; longitudes may take any range (-180 … 180,
    // 0 … 360 or beyond) and the seams of a global grid are joined.
    // False, with problem() saying why, when the counts do not fit.
    bool setStructured(int columns, int rows, std::vector<float> x, std::vector<float> y, bool geographic);
    // Cells of any shape on nodes at x and y. cellStarts holds cellCount() + 1
    // ascending offsets into cellNodes, starting at 0 and ending at
    // cellNodes.size(). False, with problem() saying why, when a cell has fewer
    // than three nodes, a node index lies outside the nodes, or an offset
    // does not fit.
    bool setUnstructured(std::vector<float> x, std::vector<float> y, std::vector<int> cellStarts,
                         std::vector<int> cellNodes, bool geographic);
    // Why the last set… call failed; empty after one that succeeded.
    const std::string &problem() const { return lastProblem; }

    // Values a timestep of one field holds: nodeCount() or fileCellCount().
    int valueCount(ValueLocation location) const
    {
        return location == ValueLocation::Nodes ? nodeCount() : fileCellCount();
    }

    // Masks, one flag per node or per file cell, nonzero where there is data.
    // An empty mask (the default) masks nothing. False when the length does
    // not fit, changing nothing.
    bool setNodeMask(std::vector<unsigned char> mask);
    bool setCellMask(std::vector<unsigned char> mask);
    const std::vector<unsigned char> &nodeMask() const { return nodeFlags; }
    const std::vector<unsigned char> &cellMask() const { return cellFlags; }

    bool isStructured() const { return structured; }
    bool isGeographic() const { return geographic; }
    int columns() const { return columnCount; }   // structured only, else 0
    int rows() const { return rowCount; }         // structured only, else 0
    int nodeCount() const { return int(xs.size()); }
    const std::vector<float> &x() const { return xs; }
    const std::vector<float> &y() const { return ys; }

    // Cells of the file (structured: (columns - 1) x (rows - 1)).
    int fileCellCount() const;
    // Seam cells of a closed structured grid, numbered after the file's
    // cells; always 0 for unstructured meshes.
    int seamCellCount() const { return int(seamCorners.size() / 4); }
    int cellCount() const { return fileCellCount() + seamCellCount(); }
    // The nodes of cell (file or seam cell) in order around it; returns their
    // count (3 … maxCellNodes) and writes at most maxCellNodes of them.
    static constexpr int maxCellNodes = 64;
    int cellNodes(int cell, int *nodes) const;
    int cellNodeCount(int cell) const;
    // The cell's value index for values on cells (seam cells: -1).
    int cellValueIndex(int cell) const { return cell < fileCellCount() ? cell : -1; }
    // The cell is left out: masked, a node masked or without a position.
    bool cellExcluded(int cell) const;

    // Flat connectivity of an unstructured mesh (empty when structured).
    const std::vector<int> &cellStarts() const { return starts; }
    const std::vector<int> &cellNodeList() const { return connectivity; }

    // Bytes held for positions, connectivity, seams and masks.
    size_t heldBytes() const;

private:
    // Joins the last column to the first, and the top row to itself, where a
    // geographic structured grid closes on itself that way.
    void findSeams();
    void addCyclicSeam();
    void addFoldSeam();

    std::vector<float> xs;                  // x (longitude) of node n
    std::vector<float> ys;                  // y (latitude) of node n
    bool structured = false;
    bool geographic = false;
    int columnCount = 0;
    int rowCount = 0;
    std::vector<int> starts;                // starts[c]: first entry of cell c in connectivity
    std::vector<int> connectivity;          // the nodes of every unstructured cell, cell after cell
    std::vector<int> seamCorners;           // four nodes per seam cell, in order around it
    std::vector<unsigned char> nodeFlags;   // nodeFlags[n] != 0: node n has data; empty: all have
    std::vector<unsigned char> cellFlags;   // cellFlags[c] != 0: file cell c has data; empty: all have
    std::string lastProblem;
};
