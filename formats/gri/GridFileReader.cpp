#include "formats/gri/GridFileReader.h"

#include "dataset/DataFile.h"
#include "dataset/Dataset.h"
#include "dataset/FileBytes.h"
#include "dataset/GridGeometry.h"
#include "dataset/GridHeader.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// The path without its extension: everything before the last dot, wherever it is.
std::string pathWithoutExtension(const std::string &path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

void reportError(const std::string &text, const std::string &path)
{
    std::cerr << text << path << std::endl << std::endl;
}

} // namespace

GridFileReader::GridFileReader(const std::string &path, bool swap)
    : base(pathWithoutExtension(path)),
      swap(swap)
{
}

std::string GridFileReader::dataFileName(const std::string &base, unsigned timestep)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%.5u.dat", timestep);
    return base + suffix;
}

bool GridFileReader::open(GridGeometry &grid)
{
    const std::string gridPath = base + ".gri";
    std::cout << "- Loading grid file '" << gridPath << "' ... " << std::endl;

    std::string header;
    if (!readGridFile(grid, header))
        return false;
    int numbers[5] = {0, 0, 0, 0, 0};
    // The header's sixth number, a real, is read by no one.
    scanGridHeader(header, numbers, 5, nullptr);
    const int scalarChannels = numbers[3];
    timesteps = numbers[4];
    std::printf("Channels: %d\nTimesteps: %d\n", scalarChannels, timesteps);
    std::fflush(stdout);
    // The format allows at most 13 scalar channels (16 floats per node).
    const int scalarSlots = 13;
    if (scalarChannels < 0 || scalarChannels > scalarSlots) {
        std::cerr << "+ Error reading grid file:" << gridPath << ": " << scalarChannels
                  << " scalar channels do not fit the channel slots (0 to " << scalarSlots << " fit)."
                  << std::endl << std::endl;
        return false;
    }
    floatsPerNode = scalarChannels + Dataset::velocityChannels;
    nodes = static_cast<std::size_t>(grid.getNodeCount());
    return true;
}

bool GridFileReader::readGridFile(GridGeometry &grid, std::string &header)
{
    const std::string gridPath = base + ".gri";
    FileHandle file(std::fopen(gridPath.c_str(), "rb"));
    if (!file) {
        reportError("+ Error loading grid file:", gridPath);
        return false;
    }
    char block[40] = {};
    const size_t headerBytes = std::fread(block, 1, sizeof block, file.get());
    header = gridHeaderText(block, headerBytes);
    return grid.readGrid(header, file.get(), swap, gridPath);
}

std::string GridFileReader::channelName(int channel) const
{
    if (channel < Dataset::velocityChannels)
        return std::string("Velocity ") + char('x' + channel);
    return "Data " + std::to_string(channel - Dataset::velocityChannels + 1);
}

bool GridFileReader::readTimestep(int timestep, std::vector<std::vector<float>> &channels) const
{
    if (timestep < 0 || floatsPerNode <= 0) {
        channels.clear();
        return false;
    }
    return readDataChannels(timestepName(timestep), nodes, static_cast<std::size_t>(floatsPerNode), swap, channels)
           == DataFileStatus::Read;
}

bool GridFileReader::readFirstTimestep(std::vector<std::vector<float>> &channels)
{
    channels.clear();
    const std::string dataPath = timestepName(0);
    switch (readDataChannels(dataPath, nodes, static_cast<std::size_t>(floatsPerNode), swap, channels)) {
    case DataFileStatus::Read:
        return true;
    case DataFileStatus::CannotOpen:
        reportError("+ Error loading dat file:", dataPath);
        return false;
    case DataFileStatus::TooShort:
        break;
    }
    reportError("+ Error reading dat file:", dataPath);
    return false;
}

std::string GridFileReader::timestepName(int timestep) const
{
    return dataFileName(base, static_cast<unsigned>(timestep));
}

std::string GridFileReader::unreadableTimestepLine(int timestep) const
{
    return "+ Error reading dat file:" + timestepName(timestep);
}
