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
    // path: any path whose extension is replaced by ".gri" for the grid file
    // and by ".00000.dat" for the data files (the last dot counts, even one
    // in a folder name). swap: the files hold big-endian floats.
    GridFileReader(const std::string &path, bool swap);

    bool open(GridGeometry &grid) override;
    int channelCount() const override { return floatsPerNode; }
    int declaredTimesteps() const override { return timesteps; }
    std::string channelName(int channel) const override;
    bool readTimestep(int timestep, std::vector<std::vector<float>> &channels) const override;
    bool readFirstTimestep(std::vector<std::vector<float>> &channels) override;
    std::string timestepName(int timestep) const override;
    std::string unreadableTimestepLine(int timestep) const override;

    // Data file name of a timestep: base + ".%.5u.dat".
    static std::string dataFileName(const std::string &base, unsigned timestep);

private:
    bool readGridFile(GridGeometry &grid, std::string &header);

    std::string base;               // the path without its extension
    bool swap = false;
    std::size_t nodes = 0;          // grid nodes, known after open
    int floatsPerNode = 0;          // velocity x, y, z and the scalar channels
    int timesteps = 0;              // the header's count
};
