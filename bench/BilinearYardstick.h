#pragma once

// The yardstick of the texel computation: a plain bilinear resample of one
// channel of a uniform grid, stored with x varying fastest, onto the texel
// raster of the field textures (texel (c, r) at normalised position
// (c / width, 1 - r / height)), in one straight loop. It does the least work
// any resample onto that raster must do: four node reads and a few multiply-adds
// per texel.
class BilinearYardstick
{
public:
    // values: dimX x dimY node values (x fastest); texels: width x height
    // results, row by row. dimX and dimY must be at least 2.
    static void resample(const float *values, int dimX, int dimY, int width, int height, float *texels);
};
