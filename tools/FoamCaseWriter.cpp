/*
 * Writes a structured grid of columns by rows, one cell thick, as an OpenFOAM case in ASCII, whole
 * or cut into one folder per processor. writeMesh() writes the control dictionary and hands each
 * column range to writePart(), which numbers points, faces and cells locally to that part;
 * writeTime() writes pressure and velocity for the same ranges. Both need the same processor
 * count, and the field loops must keep the cell order of writePart(). A file that cannot be saved
 * ends the call with false, and files already written stay.
 */
#include "FoamCaseWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string header(const std::string &className, const std::string &object, const std::string &location = "")
{
    std::string text = "/*--------------------------------*- C++ -*----------------------------------*\\\n"
                       "  =========                 |\n"
                       "  \\\\      /  F ield         | written by make_sample_data\n"
                       "\\*---------------------------------------------------------------------------*/\n"
                       "FoamFile\n{\n    version     2.0;\n    format      ascii;\n    class       " + className
                     + ";\n";
    if (!location.empty())
        text += "    location    \"" + location + "\";\n";
    return text + "    object      " + object + ";\n}\n\n";
}

// The format may use fewer than the three values, as printf ignores surplus arguments; the scalar
// field relies on this.
void append(std::string &text, const char *format, double a, double b, double c)
{
    char buffer[96];
    const int length = std::snprintf(buffer, sizeof buffer, format, a, b, c);
    text.append(buffer, std::size_t(std::max(length, 0)));
}

bool save(const fs::path &path, const std::string &text)
{
    std::error_code error;
    // The error code overload keeps this from throwing. Its result is not looked at, since a
    // folder that could not be made shows up as a failed open below.
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

using Face = std::vector<int>;

} // namespace

// position(i, j) is asked for j from 0 to rows and, unless the whole ring is written in one part,
// for i up to and including columns. The direction of growing i, then j, then the thickness must
// be right-handed, or the face normals built in writePart() point the wrong way.
FoamCaseWriter::FoamCaseWriter(int columns, int rows, std::function<Point(int i, int j)> position, bool periodic,
                               double thickness)
    : columns(columns),
      rows(rows),
      position(std::move(position)),
      periodic(periodic),
      thickness(thickness)
{
}

void FoamCaseWriter::columnRange(int processor, int processors, int &first, int &end) const
{
    // Multiplying before dividing makes each range end where the next begins: 10 columns on 3
    // processors give 0 to 3, 3 to 6 and 6 to 10, ends excluded. Use no more processors than
    // columns, so that no range is empty.
    first = columns * processor / processors;
    end = columns * (processor + 1) / processors;
}

bool FoamCaseWriter::writeMesh(const std::string &caseFolder, int processors) const
{
    const std::string control = header("dictionary", "controlDict", "system")
        + "application     pimpleFoam;\nstartFrom       startTime;\nstartTime       0;\nstopAt          endTime;\n"
          "endTime         1;\ndeltaT          0.01;\nwriteControl    timeStep;\nwriteInterval   1;\n";
    if (!save(fs::path(caseFolder) / "system" / "controlDict", control))
        return false;
    if (processors <= 1)
        return writePart(caseFolder, 0, columns);
    for (int k = 0; k < processors; ++k) {
        int first = 0;
        int end = 0;
        columnRange(k, processors, first, end);
        if (!writePart(caseFolder + "/processor" + std::to_string(k), first, end))
            return false;
    }
    return true;
}

bool FoamCaseWriter::writePart(const std::string &folder, int firstColumn, int endColumn) const
{
    const int m = endColumn - firstColumn;
    // Only a part holding all the columns can close on itself. A part cut from a periodic grid is
    // an open strip, with its own nodes on both sides and its end faces in the walls patch.
    const bool closed = periodic && m == columns;
    const int across = closed ? m : m + 1;   // nodes along i
    // Nodes run along i first, then j, then k, the order in which the points are written below.
    // With 4 closed columns and 2 rows, node(4, 1, 1) = 1 * 4 * 3 + 1 * 4 + 0 = 16, the same node
    // as node(0, 1, 1).
    const auto node = [&](int a, int j, int k) { return k * across * (rows + 1) + j * across + (closed ? a % m : a); };
    const auto cell = [&](int a, int j) { return j * m + a; };

    std::string points = header("vectorField", "points", "constant/polyMesh");
    points += std::to_string(2 * across * (rows + 1)) + "\n(\n";
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j <= rows; ++j)
            for (int a = 0; a < across; ++a) {
                const Point p = position(firstColumn + a, j);
                append(points, "(%.9g %.9g %.9g)\n", p.x, p.y, k * thickness);
            }
    points += ")\n";

    // Internal faces in upper-triangular order: by owner, then by neighbour.
    std::vector<std::pair<int, Face>> byNeighbour;
    std::vector<Face> faces;
    std::vector<int> owners;
    std::vector<int> neighbours;
    for (int j = 0; j < rows; ++j) {
        for (int a = 0; a < m; ++a) {
            const int c = cell(a, j);
            // Each internal face is made once, by its lower-numbered cell, and its corners are
            // ordered so that the normal points from that owner to the neighbour. With 4 closed
            // columns and 2 rows, cell 0 collects neighbours 1, 3 and 4.
            byNeighbour.clear();
            if (a + 1 < m)
                byNeighbour.push_back({cell(a + 1, j), {node(a + 1, j, 0), node(a + 1, j + 1, 0), node(a + 1, j + 1, 1), node(a + 1, j, 1)}});
            if (closed && a == 0 && m > 1)   // the seam, seen from its lower-numbered cell
                byNeighbour.push_back({cell(m - 1, j), {node(0, j, 1), node(0, j + 1, 1), node(0, j + 1, 0), node(0, j, 0)}});
            if (j + 1 < rows)
                byNeighbour.push_back({cell(a, j + 1), {node(a, j + 1, 0), node(a, j + 1, 1), node(a + 1, j + 1, 1), node(a + 1, j + 1, 0)}});
            std::sort(byNeighbour.begin(), byNeighbour.end(),
                      [](const std::pair<int, Face> &l, const std::pair<int, Face> &r) { return l.first < r.first; });
            for (const auto &entry : byNeighbour) {
                faces.push_back(entry.second);
                owners.push_back(c);
                neighbours.push_back(entry.first);
            }
        }
    }
    // Boundary faces start here. They get an owner but no neighbour, so the neighbour list stays
    // as long as the number of internal faces, and their corners are ordered so that normals point
    // out of the domain.
    const int internal = int(faces.size());
    for (int j = 0; j < rows; ++j) {
        if (!closed) {
            faces.push_back({node(0, j, 0), node(0, j, 1), node(0, j + 1, 1), node(0, j + 1, 0)});
            owners.push_back(cell(0, j));
            faces.push_back({node(m, j, 0), node(m, j + 1, 0), node(m, j + 1, 1), node(m, j, 1)});
            owners.push_back(cell(m - 1, j));
        }
    }
    for (int a = 0; a < m; ++a) {
        faces.push_back({node(a, 0, 0), node(a + 1, 0, 0), node(a + 1, 0, 1), node(a, 0, 1)});
        owners.push_back(cell(a, 0));
        faces.push_back({node(a, rows, 0), node(a, rows, 1), node(a + 1, rows, 1), node(a + 1, rows, 0)});
        owners.push_back(cell(a, rows - 1));
    }
    // A patch is stored as a start and a count, so all the wall faces must be added before the
    // first front or back face. With 4 closed columns and 2 rows there are 12 internal, 8 wall and
    // 16 front and back faces, so the patches start at 12 and 20.
    const int walls = int(faces.size()) - internal;
    for (int j = 0; j < rows; ++j) {
        for (int a = 0; a < m; ++a) {
            faces.push_back({node(a, j, 0), node(a, j + 1, 0), node(a + 1, j + 1, 0), node(a + 1, j, 0)});
            owners.push_back(cell(a, j));
            faces.push_back({node(a, j, 1), node(a + 1, j, 1), node(a + 1, j + 1, 1), node(a, j + 1, 1)});
            owners.push_back(cell(a, j));
        }
    }
    const int empties = int(faces.size()) - internal - walls;

    std::string faceText = header("faceList", "faces", "constant/polyMesh") + std::to_string(faces.size()) + "\n(\n";
    for (const Face &face : faces)
        faceText += "4(" + std::to_string(face[0]) + " " + std::to_string(face[1]) + " " + std::to_string(face[2]) + " "
                  + std::to_string(face[3]) + ")\n";
    faceText += ")\n";
    const auto labels = [](const std::string &object, const std::vector<int> &values) {
        std::string text = header("labelList", object, "constant/polyMesh") + std::to_string(values.size()) + "\n(\n";
        for (int value : values)
            text += std::to_string(value) + "\n";
        return text + ")\n";
    };
    const std::string boundary = header("polyBoundaryMesh", "boundary", "constant/polyMesh") + "2\n(\n"
        + "    walls\n    {\n        type            wall;\n        nFaces          " + std::to_string(walls)
        + ";\n        startFace       " + std::to_string(internal) + ";\n    }\n"
        + "    frontAndBack\n    {\n        type            empty;\n        nFaces          " + std::to_string(empties)
        + ";\n        startFace       " + std::to_string(internal + walls) + ";\n    }\n)\n";
    const fs::path mesh = fs::path(folder) / "constant" / "polyMesh";
    return save(mesh / "points", points) && save(mesh / "faces", faceText) && save(mesh / "owner", labels("owner", owners))
        && save(mesh / "neighbour", labels("neighbour", neighbours)) && save(mesh / "boundary", boundary);
}

bool FoamCaseWriter::writeTime(const std::string &caseFolder, const std::string &time, const ScalarField &p,
                               const VectorField &u, int processors) const
{
    // Counts of 0 or less are treated as 1, in line with writeMesh(), which then writes straight
    // into the case folder.
    const int parts = std::max(1, processors);
    for (int k = 0; k < parts; ++k) {
        int first = 0;
        int end = columns;
        if (parts > 1)
            columnRange(k, parts, first, end);
        const int m = end - first;
        const fs::path folder = parts > 1 ? fs::path(caseFolder) / ("processor" + std::to_string(k)) / time
                                          : fs::path(caseFolder) / time;
        // The patch names and the empty type must match the boundary file of writePart().
        // zeroGradient takes the wall value from the adjoining cell, so no wall values are listed.
        const std::string boundary = "boundaryField\n{\n    walls\n    {\n        type            zeroGradient;\n    }\n"
                                     "    frontAndBack\n    {\n        type            empty;\n    }\n}\n";
        // The dimensions are metres squared per second squared: p is pressure divided by density,
        // as OpenFOAM's incompressible solvers expect.
        std::string pText = header("volScalarField", "p", time) + "dimensions      [0 2 -2 0 0 0 0];\n\n"
                          + "internalField   nonuniform List<scalar>\n" + std::to_string(m * rows) + "\n(\n";
        std::string uText = header("volVectorField", "U", time) + "dimensions      [0 1 -1 0 0 0 0];\n\n"
                          + "internalField   nonuniform List<vector>\n" + std::to_string(m * rows) + "\n(\n";
        for (int j = 0; j < rows; ++j) {
            for (int a = 0; a < m; ++a) {
                // The fields are asked with the column of the whole grid, first + a, while the
                // position in the list is the part's own cell number j * m + a. A cell so gets the
                // same value however the case is divided.
                append(pText, "%.9g\n", p(first + a, j), 0.0, 0.0);
                const Point velocity = u(first + a, j);
                append(uText, "(%.9g %.9g %.9g)\n", velocity.x, velocity.y, 0.0);
            }
        }
        pText += ")\n;\n\n" + boundary;
        uText += ")\n;\n\n" + boundary;
        if (!save(folder / "p", pText) || !save(folder / "U", uText))
            return false;
    }
    return true;
}
