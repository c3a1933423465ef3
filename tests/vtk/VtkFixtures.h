#pragma once

#include <functional>
#include <string>

// Result files for the VTK reader's tests, written with VTK into folder.
// Fields are analytic, so every value the reader gives can be checked: a
// field linear in x and y is reproduced exactly by the interpolation within
// triangles and parallelograms.
namespace VtkFixtures {

using Field = std::function<double(double x, double y, double z)>;

// A field f and a velocity (vx, vy) = (y, -x) on the points of each kind of
// data set, as a file of the given extension (".vti", ".vtr", ".vts", ".vtu",
// ".vtp", ".vtk" legacy unstructured). The image spans [0, 2] x [0, 1]
// with 21 x 11 points; the rectilinear grid the same with growing spacing;
// the structured grid is that image sheared (x + 0.5 y); the triangles and
// polygons triangulate the image's cells. Returns the path.
std::string writeAnalytic(const std::string &folder, const std::string &extension, const Field &f,
                          const std::string &velocityName = "U");
// The triangulation of writeAnalytic with the value of each triangle (its
// index) as cell array "cellIndex", and f as point array "f"; no velocity.
std::string writeCellData(const std::string &folder, const Field &f);
// A .pvd of five timesteps at times 0, 0.5, 1, 1.5, 2 whose field "f" is
// f(x, y) + 10 * step, each timestep a .vtu of the triangulation.
std::string writeSeries(const std::string &folder, const Field &f);
// A 3-D image over [0, 2] x [0, 1] x [0, 4] (11 x 6 x 9 points) with point
// array "f" = f(x, y, z) and velocity U = (1 + z, 2 z, 5) on its points.
std::string writeVolume(const std::string &folder, const Field &f);
// A multi-block file of two image blocks side by side (x in [0, 1] and
// [1, 2]), each with f on its points.
std::string writeBlocks(const std::string &folder, const Field &f);

// An EnSight Gold case of two timesteps (times 0 and 1) with VTK's EnSight
// writer: the triangulation, f + 10 * step on its points as "f" and the
// velocity (y, -x, 0) as "U" (the writer names them "f_n", "U_n").
std::string writeEnSight(const std::string &folder, const Field &f);

} // namespace VtkFixtures
