#pragma once

#include "dataset/DatasetReader.h"

#include <cstddef>
#include <string>

// The viewer's own format: a grid file (".gri": a text header and the node
// positions) and one data file per timestep (base + ".%.5u.dat": per node in
// the grid's storage order, velocity x, y, z and then the scalar channels as
// 32-bit floats).
class GridFileReader : public DatasetReader
{
public:
    // path: the grid file, its extension ".gri" in any case; or any path
    // whose extension is replaced by ".gri" (a name without an extension
    // gets it added). Only the file name's last dot starts an extension,
    // never a folder's. The data files are base + ".00000.dat" ..., in upper
    // case (".DAT") beside an upper-case ".GRI"; when only the other case
    // exists, that one. swap: the files hold big-endian floats.
    GridFileReader(const std::string &path, bool swap);

    bool open(GridGeometry &grid) override;
    int channelCount() const override { return floatsPerNode; }
    int declaredTimesteps() const override { return timesteps; }
    std::string channelName(int channel) const override;
    bool readTimestep(int timestep, std::vector<std::vector<float>> &channels) const override;
    bool readFirstTimestep(std::vector<std::vector<float>> &channels) override;
    std::string timestepName(int timestep) const override;
    std::string unreadableTimestepLine(int timestep) const override;

    // Data file name of a timestep: base + ".%.5u.dat" (or extension for ".dat").
    static std::string dataFileName(const std::string &base, unsigned timestep);
    static std::string dataFileName(const std::string &base, unsigned timestep, const std::string &extension);

private:
    bool readGridFile(GridGeometry &grid, std::string &header);

    void chooseDataExtension();

    std::string base;               // the path without its extension
    std::string gridPath;           // the grid file
    std::string dataExtension = ".dat";   // of the data files, with its dot
    bool swap = false;
    std::size_t nodes = 0;          // grid nodes, known after open
    int floatsPerNode = 0;          // velocity x, y, z and the scalar channels
    int timesteps = 0;              // the header's count
};
