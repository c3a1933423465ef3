#pragma once

#include "dataset/Mesh.h"
#include "dataset/MeshSample.h"

// One mesh cell laid out in the plane where points are tested against it
// and weighed: its nodes' x and y as they are, on a geographic mesh with the
// longitudes taken within half a turn of the first node's (so a cell across
// the antimeridian stays narrow), and for a cell that turns around a pole or
// has a node on one, polar coordinates seen from above that pole
// ((90 - |latitude|) times the cosine and sine of the longitude, in degrees).
class CellShape
{
public:
    enum class Plane { Flat, NorthPolar, SouthPolar };

    // Lays out cell of mesh; false (the cell has no shape to test) when the
    // mesh excludes the cell (honourMasks) or a node has no position, or its
    // nodes span no area.
    bool lay(const Mesh &mesh, int cell, bool honourMasks = true);

    int cell() const { return cellIndex; }
    int nodeCount() const { return count; }
    const int *nodes() const { return nodeIndices; }
    Plane plane() const { return layout; }

    // The box the cell covers in world coordinates: x from minX to maxX,
    // with longitudes unwrapped around the first node's (a polar cell covers
    // every longitude: coversAllLongitudes()), y from minY to maxY.
    double minX() const { return boxMinX; }
    double maxX() const { return boxMaxX; }
    double minY() const { return boxMinY; }
    double maxY() const { return boxMaxY; }
    bool coversAllLongitudes() const { return layout != Plane::Flat; }

    // Whether world position (x, y) lies in the cell (a longitude is taken
    // by whole turns to the cell's own), with its sample for values at
    // location, and (a, b) the cell coordinates the plan keeps (see
    // ResamplingPlan). A point on a node weighs it exactly 1. Edges belong
    // to the cell within a small tolerance, so no point on the edge between
    // two cells falls between them.
    // On a polygon of more than four nodes a holds fan triangle k and the
    // weight w of its second node as k + w * fanWeightScale, so that its
    // whole part stays k even for w = 1.
    static constexpr double fanWeightScale = 0.999;
    bool weigh(double x, double y, Mesh::ValueLocation location, MeshSample &sample, double &a, double &b) const;

    // The bilinear (s, t) of point (px, py) in the quadrilateral p0 p1 p2 p3,
    // where p(s, t) = (1-s)(1-t) p0 + s(1-t) p1 + s t p2 + (1-s) t p3; false
    // when no (s, t) in the unit square (within tolerance) maps to the point.
    static bool invertBilinear(const double *qx, const double *qy, double px, double py, double &s, double &t);
    // The barycentric weights (of corners 1 and 2) of point (px, py) in the
    // triangle of corners 0, 1, 2; false when it lies outside.
    static bool barycentric(const double *tx, const double *ty, double px, double py, double &w1, double &w2);

private:
    bool layGeographic();
    void toPlane(double x, double y, double &px, double &py) const;
    void fillNodeSample(int k, double a, double b, MeshSample &sample) const;

    int cellIndex = -1;
    int count = 0;
    int nodeIndices[Mesh::maxCellNodes];
    double cornerX[Mesh::maxCellNodes];     // node k in the plane of the test
    double cornerY[Mesh::maxCellNodes];
    double worldX[Mesh::maxCellNodes];      // node k's world position, longitude unwrapped
    double worldY[Mesh::maxCellNodes];
    Plane layout = Plane::Flat;
    bool geographic = false;
    int valueIndex = -1;                    // the cell's value for values on cells
    double boxMinX = 0.0, boxMaxX = 0.0, boxMinY = 0.0, boxMaxY = 0.0;
};
