/*
 * Reads a grid file and its numbered data files. The constructor only derives names from the path;
 * open then reads the header and grid, fixes the floats per node and the node count, and settles
 * the case of the data file extension. The timestep reads depend on those values, so open has to
 * succeed first. Both of them go through the same data file routine, but only the one for the
 * first timestep prints why it failed.
 */
#include "formats/gri/GridFileReader.h"

#include "dataset/DataFile.h"
#include "dataset/Dataset.h"
#include "dataset/FileBytes.h"
#include "dataset/GridGeometry.h"
#include "dataset/GridHeader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// Where the file name's extension starts (its dot), or npos when the name
// has none; a dot in a folder name, or one that starts the name, is none.
size_t extensionStart(const std::string &path)
{
    // With "runs.v2/cavity" the last dot is at 4 and the name starts at 8, so the result is npos;
    // ".gri" has its dot at 0, the name's very start, and gives npos too.
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || dot <= nameStart ? std::string::npos : dot;
}

bool sameLetters(const std::string &text, const char *lowerCase)
{
    size_t k = 0;
    for (; k < text.size() && lowerCase[k] != '\0'; ++k) {
        if (std::tolower(static_cast<unsigned char>(text[k])) != lowerCase[k])
            return false;
    }
    // Both must end together, so neither "gr" nor "grid" matches "gri".
    return k == text.size() && lowerCase[k] == '\0';
}

bool allUpperCase(const std::string &text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

bool fileExists(const std::string &path)
{
    // A file that exists but cannot be opened for reading counts as absent.
    FileHandle file(std::fopen(path.c_str(), "rb"));
    return static_cast<bool>(file);
}

void reportError(const std::string &text, const std::string &path)
{
    std::cerr << text << path << std::endl << std::endl;
}

} // namespace

GridFileReader::GridFileReader(const std::string &path, bool swap)
    : swap(swap)
{
    const size_t dot = extensionStart(path);
    // With npos, substr takes the whole path, so a name without an extension is its own base.
    base = path.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    if (sameLetters(extension, "gri")) {
        // The grid file as named; data files in the same case (CAVITY.GRI, CAVITY.00000.DAT).
        gridPath = path;
        dataExtension = allUpperCase(extension) ? ".DAT" : ".dat";
    } else {
        gridPath = base + ".gri";
    }
}

std::string GridFileReader::dataFileName(const std::string &base, unsigned timestep)
{
    return dataFileName(base, timestep, ".dat");
}

std::string GridFileReader::dataFileName(const std::string &base, unsigned timestep, const std::string &extension)
{
    char number[32];
    // Five digits are a minimum: 7 gives ".00007" and 123456 gives ".123456".
    std::snprintf(number, sizeof number, ".%.5u", timestep);
    return base + number + extension;
}

void GridFileReader::chooseDataExtension()
{
    // The case the grid file's name suggests, unless only the other one is there.
    const std::string other = dataExtension == ".dat" ? ".DAT" : ".dat";
    // Only timestep 0 is probed. If both spellings exist, or neither does, the constructor's
    // choice stands.
    if (!fileExists(dataFileName(base, 0, dataExtension)) && fileExists(dataFileName(base, 0, other)))
        dataExtension = other;
}

bool GridFileReader::open(GridGeometry &grid)
{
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
    // Set only once the channel count is accepted: after a refused first open it is still 0, which
    // makes readTimestep fail.
    floatsPerNode = scalarChannels + Dataset::velocityChannels;
    nodes = static_cast<std::size_t>(grid.getNodeCount());
    chooseDataExtension();
    return true;
}

bool GridFileReader::readGridFile(GridGeometry &grid, std::string &header)
{
    FileHandle file(std::fopen(gridPath.c_str(), "rb"));
    if (!file) {
        reportError("+ Error loading grid file:", gridPath);
        return false;
    }
    char block[40] = {};
    const size_t headerBytes = std::fread(block, 1, sizeof block, file.get());
    header = gridHeaderText(block, headerBytes);
    // The file is passed on still open, positioned just after the bytes read above, at most 40.
    return grid.readGrid(header, file.get(), swap, gridPath);
}

std::string GridFileReader::channelName(int channel) const
{
    // Channels 0, 1 and 2 become x, y and z; numbering of the scalars restarts at 1, so channel 3
    // is "Data 1".
    if (channel < Dataset::velocityChannels)
        return std::string("Velocity ") + char('x' + channel);
    return "Data " + std::to_string(channel - Dataset::velocityChannels + 1);
}

bool GridFileReader::readTimestep(int timestep, std::vector<std::vector<float>> &channels) const
{
    // Checked before the casts to unsigned types, where a negative timestep or count would turn
    // into a huge number.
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
    return dataFileName(base, static_cast<unsigned>(timestep), dataExtension);
}

std::string GridFileReader::unreadableTimestepLine(int timestep) const
{
    return "+ Error reading dat file:" + timestepName(timestep);
}
