#pragma once

#include <functional>
#include <string>
#include <vector>

// Writes a two-dimensional OpenFOAM case as OpenFOAM writes one in ASCII: a
// mesh of columns x rows hexahedra one cell thick (front and back patches
// "frontAndBack" of type empty, the sides "walls"), and time folders of cell
// fields. Node (i, j) of the mesh lies at position(i, j); with periodic set
// column `columns` is column 0 again (an O-grid around an obstacle), else the
// mesh has columns + 1 nodes along i.
//
// Cell (i, j) is cell number j * columns + i. For a decomposed case, the
// columns are split between processor folders, each holding its part of the
// mesh and of every field.
class FoamCaseWriter
{
public:
    struct Point
    {
        double x;
        double y;
    };
    // The values of one field in one time folder, cell by cell.
    using ScalarField = std::function<double(int i, int j)>;
    using VectorField = std::function<Point(int i, int j)>;

    FoamCaseWriter(int columns, int rows, std::function<Point(int i, int j)> position, bool periodic = false,
                   double thickness = 0.1);

    // Writes system/controlDict and constant/polyMesh (in processor folders
    // when processors > 1, the columns split among them). False when a file
    // cannot be written.
    bool writeMesh(const std::string &caseFolder, int processors = 1) const;
    // Writes the time folder of time with scalar field p and vector field U.
    bool writeTime(const std::string &caseFolder, const std::string &time, const ScalarField &p,
                   const VectorField &u, int processors = 1) const;

    int cellCount() const { return columns * rows; }

private:
    // The columns of processor k of processors.
    void columnRange(int processor, int processors, int &first, int &end) const;
    bool writePart(const std::string &folder, int firstColumn, int endColumn) const;

    int columns;
    int rows;
    std::function<Point(int i, int j)> position;
    bool periodic;
    double thickness;
};
