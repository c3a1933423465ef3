#pragma once

#include <string>

// Writes a time series of the flow past a cylinder on a triangulated mesh as
// a ParaView collection (base + ".pvd") of XML unstructured grids
// (base + "_NN.vtu"), in the VTK file formats' ASCII form: the mesh rings the
// cylinder (radius 0.5) out to radius 6, rings graded towards the wall, each
// quadrilateral of the polar grid split into two triangles. Point arrays U
// (the stream past the cylinder plus a street of vortices shed downstream and
// carried along) and p (Bernoulli's pressure of it), and cell array
// vorticity (at each triangle's centroid). Returns false, with a "+ " line on
// standard error, when a file cannot be written.
bool writeCylinderWake(const std::string &base, int timesteps);
