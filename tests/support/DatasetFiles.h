#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

// Writes small .gri/.dat pairs for tests, in the program's own file format.
//
// A dataset is described by its node counts, the x coordinate of every column
// and the y coordinate of every row (a rectilinear grid), the number of scalar
// channels, and a function giving the record of node (i, j): velocity x, y, z
// followed by the scalar channels. With yFastest the nodes are stored with y
// varying fastest (the "flipped" order), otherwise x varies fastest.
struct DatasetFiles
{
    int dimX = 2;
    int dimY = 2;
    std::vector<float> xs;          // dimX column coordinates
    std::vector<float> ys;          // dimY row coordinates
    int scalarChannels = 0;
    bool yFastest = false;
    int timesteps = 1;
    std::function<std::vector<float>(int i, int j)> record;

    // Uniformly spaced coordinates from 0 to (dim - 1) * spacing.
    static DatasetFiles uniform(int dimX, int dimY, float spacing = 1.0f);
    // A grid with the given column and row coordinates, zero velocity.
    static DatasetFiles rectilinear(std::vector<float> xs, std::vector<float> ys, bool yFastest = false);

    // Header text, exactly as the program's files carry it, padded to 40 bytes.
    std::string header() const;
    // The data file's bytes: the records of every node in storage order.
    std::string dataBytes(int dropFloats = 0) const;

    // Writes base + ".gri" and base + ".00000.dat"; returns the grid path.
    // dropFloats removes that many floats from the end of the data file.
    QString write(const QString &base, int dropFloats = 0) const;
    // Writes only the data file of timestep k, base + ".%05d.dat", from the
    // current record function.
    void writeTimestep(const QString &base, int timestep, int dropFloats = 0) const;
};

// Writes raw bytes to a file; returns false on failure.
bool writeBytes(const QString &path, const std::string &bytes);
