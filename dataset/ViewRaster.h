#pragma once

#include <vector>

class Mesh;

// The regular grid a mesh is resampled onto for the view: columns x rows
// texels, texel (c, r) at world position (x0 + c * spacing, y0 + r * spacing),
// stored row by row from the bottom (texel index r * columns + c), the same
// spacing in world units along x and y.
//
// forMesh covers the mesh's bounding box in its own coordinates with about as
// many texels as the mesh has nodes, at most maxSide along either axis. On a
// geographic mesh x is longitude: the raster spans the shortest longitude
// range that holds every cell, which may run past 180 (a mesh across the
// antimeridian spans, say, 170 … 190) or past 360; a mesh all around the
// globe spans 360 degrees from -180 or, when it has no negative longitude,
// from 0, and wrapsLongitude() is true.
class ViewRaster
{
public:
    // The texture limit along one side.
    static constexpr int defaultMaxSide = 16384;

    ViewRaster() = default;
    ViewRaster(double x0, double y0, double spacing, int columns, int rows, bool wrapsLongitude);

    // The raster for mesh; an empty raster (columns() == 0) when the mesh's
    // cells cover no area. threads: 0 for the processor's cores.
    static ViewRaster forMesh(const Mesh &mesh, int maxSide = defaultMaxSide, int threads = 0);

    double x0() const { return originX; }
    double y0() const { return originY; }
    double spacing() const { return step; }     // world units between neighbouring texels
    int columns() const { return columnCount; }
    int rows() const { return rowCount; }
    long long texelCount() const { return (long long)columnCount * rowCount; }
    bool wrapsLongitude() const { return wraps; }
    bool isEmpty() const { return columnCount == 0; }

    double columnX(int column) const { return originX + column * step; }
    double rowY(int row) const { return originY + row * step; }
    // The axes as GridGeometry::setAxes takes them.
    std::vector<float> columnXs() const;
    std::vector<float> rowYs() const;

    // x brought into the raster's range: on a wrapping or geographic raster a
    // longitude moved by whole turns to lie within [x0, x0 + 360) where it
    // can, else x itself.
    double wrapX(double x) const;
    // A geographic raster: x is longitude (set by forMesh from the mesh).
    bool isGeographic() const { return geographic; }
    void setGeographic(bool value) { geographic = value; }

private:
    double originX = 0.0;
    double originY = 0.0;
    double step = 1.0;
    int columnCount = 0;
    int rowCount = 0;
    bool wraps = false;
    bool geographic = false;
};
