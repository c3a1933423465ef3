#pragma once

#include "dataset/Mesh.h"

#include <vtkSmartPointer.h>
#include <vtkType.h>

#include <string>
#include <vector>

class vtkDataArray;
class vtkDataSet;

// The plane a CFD result is seen in, and its mesh. A data set whose points
// share one z is the plane itself. One a single cell thick (a 2-D case in a
// 3-D code, such as OpenFOAM's with empty front and back patches) is seen in
// its mid-plane: each cell becomes its face, each node the middle of a
// front node and the back node behind it. Any other 3-D data set is cut by a
// plane of constant z, one of levelCount() evenly spaced through it.
//
// choose() decides from the first timestep and buildMesh() makes the mesh;
// every timestep's values then come onto that mesh through values(), so the
// mesh holds for all timesteps of a result whose mesh does not move.
class VtkPlane
{
public:
    enum class Shape { Flat, MidPlane, Cut };
    static constexpr int cutLevels = 20;

    // False, with problem, when level does not fit the data set (a level
    // other than 0 for a flat one, or one beyond the cutting planes).
    bool choose(vtkDataSet *first, int level, std::string &problem);
    Shape shape() const { return form; }
    int levelCount() const { return form == Shape::Cut ? cutLevels : 0; }
    int level() const { return shown; }
    double levelZ(int level) const;

    // The data set of the plane for a timestep's data set: the set itself
    // (flat, mid-plane) or its cut.
    vtkSmartPointer<vtkDataSet> planeOf(vtkDataSet *set) const;

    // The mesh of the plane of the first timestep; false, with problem.
    bool buildMesh(vtkDataSet *plane, Mesh &mesh, std::string &problem);
    // The plane is an axis-aligned grid (a flat image or rectilinear grid):
    // its node coordinates along x and y, and values() in its node order
    // need no resampling. False otherwise.
    static bool rectilinearAxes(vtkDataSet *plane, std::vector<float> &xs, std::vector<float> &ys);

    // The plane still fits the mesh (a timestep of another mesh does not).
    bool fits(vtkDataSet *plane) const;
    // One value per mesh node (cells false) or mesh cell (cells true) of
    // component of array (-1: the length of the vector), as floats.
    void values(vtkDataArray *array, bool cells, int component, float *out) const;

private:
    Shape form = Shape::Flat;
    int shown = 0;
    double zLow = 0.0;
    double zHigh = 0.0;
    vtkIdType planePoints = 0;              // points and cells of the plane the mesh was made of
    vtkIdType planeCells = 0;
    std::vector<vtkIdType> nodeSource;      // mesh node -> plane point; empty: the same number
    std::vector<vtkIdType> nodePartner;     // mid-plane: the back point behind each mesh node
    std::vector<vtkIdType> cellSource;      // mesh cell -> plane cell; empty: the same number
};
