#include "dataset/Dataset.h"

#include "dataset/DataFile.h"
#include "dataset/FileBytes.h"
#include "dataset/GridHeader.h"

#include <cmath>
#include <cstdio>
#include <iostream>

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

bool isSlot(int slot)
{
    return slot >= 0 && slot < Dataset::slotCount;
}

} // namespace

Dataset::~Dataset()
{
    discard();
}

std::string Dataset::dataFileName(const std::string &base, unsigned timestep)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%.5u.dat", timestep);
    return base + suffix;
}

bool Dataset::load(std::string path, bool swap)
{
    if (hasChannels()) {
        std::cerr << "+ A dataset is loaded only once; load '" << path << "' into a new one." << std::endl
                  << std::endl;
        return false;
    }
    const std::string base = pathWithoutExtension(path);
    const std::string gridPath = base + ".gri";
    std::cout << "- Loading grid file '" << gridPath << "' ... " << std::endl;

    std::string header;
    if (!readGridFile(gridPath, swap, header)) {
        discard();
        return false;
    }
    int numbers[5] = {0, 0, 0, channelCount, timesteps};
    // The header's sixth number, a real, is read by no one.
    scanGridHeader(header, numbers, 5, nullptr);
    channelCount = numbers[3];
    timesteps = numbers[4];
    std::printf("Channels: %d\nTimesteps: %d\n", channelCount, timesteps);
    std::fflush(stdout);
    if (channelCount < 0 || channelCount > slotCount - velocityChannels) {
        std::cerr << "+ Error reading grid file:" << gridPath << ": " << channelCount
                  << " scalar channels do not fit the channel slots (0 to "
                  << slotCount - velocityChannels << " fit)." << std::endl << std::endl;
        discard();
        return false;
    }

    std::unique_ptr<float[]> buffer;
    channelCount += velocityChannels;
    if (!readDataFile(dataFileName(base, 0), swap, buffer)) {
        discard();
        return false;
    }
    basePath = base;
    byteSwapped = swap;
    for (int k = 0; k < channelCount; ++k) {
        const int slot = createChannel();
        if (slot < 0) {
            discard();
            return false;
        }
        channels[slot]->copyFrom(buffer.get(), channelCount, k);
    }
    return true;
}

bool Dataset::readGridFile(const std::string &gridPath, bool swap, std::string &header)
{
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

bool Dataset::readDataFile(const std::string &dataPath, bool swap, std::unique_ptr<float[]> &buffer)
{
    const size_t count = static_cast<size_t>(grid.getNodeCount()) * static_cast<size_t>(channelCount);
    switch (readDataFloats(dataPath, count, swap, buffer)) {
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

bool Dataset::hasChannels() const
{
    for (const auto &slot : channels) {
        if (slot)
            return true;
    }
    return false;
}

void Dataset::discard()
{
    for (int k = 0; k < slotCount; ++k) {
        if (channels[k])
            deleteChannel(k);
    }
    grid.clear();
    channelCount = 0;
    timesteps = 0;
    basePath.clear();
    byteSwapped = false;
}

int Dataset::createChannel()
{
    for (int k = 0; k < slotCount; ++k) {
        if (!channels[k]) {
            std::cout << "Creating channel at " << k << " ... ";
            channels[k].reset(new DataChannel(&grid));
            return k;
        }
    }
    std::cerr << "There is no free channel slot!" << std::endl;
    return -1;
}

void Dataset::deleteChannel(int slot)
{
    if (!isSlot(slot) || !channels[slot]) {
        std::cout << "Tried to delete a non-existing channel at " << slot << "." << std::endl;
        return;
    }
    std::cout << "Deleting channel at " << slot << " ... ";
    channels[slot].reset();
    magnitudeSources[slot] = MagnitudeSources();
}

DataChannel *Dataset::getChannel(int slot) const
{
    return isSlot(slot) ? channels[slot].get() : nullptr;
}

int Dataset::createPositionChannel(int component)
{
    if (component < 0 || component > 2) {
        std::cerr << "+ No position channel for component " << component
                  << ": components are 0 (x), 1 (y) and 2 (z)." << std::endl;
        return -1;
    }
    const int slot = createChannel();
    if (slot < 0)
        return -1;
    // Node records are packed float triples, read as one interleaved buffer.
    const Vector3 *positions = grid.positions();
    channels[slot]->copyFrom(positions ? &positions->x : nullptr, 3, component);
    return slot;
}

int Dataset::createMagnitudeChannel(int a, int b, int c)
{
    const DataChannel *first = getChannel(a);
    const DataChannel *second = getChannel(b);
    const DataChannel *third = c >= 0 ? getChannel(c) : nullptr;
    if (!first || !second || (c >= 0 && !third)) {
        std::cerr << "+ No magnitude channel from slots " << a << ", " << b << ", " << c
                  << ": a source slot holds no channel." << std::endl;
        return -1;
    }
    const int slot = createChannel();
    if (slot < 0)
        return -1;
    magnitudeSources[slot] = MagnitudeSources{a, b, third ? c : -1};
    computeMagnitude(slot);
    return slot;
}

void Dataset::computeMagnitude(int slot)
{
    const MagnitudeSources &sources = magnitudeSources[slot];
    const DataChannel *first = getChannel(sources.a);
    const DataChannel *second = getChannel(sources.b);
    const DataChannel *third = sources.c >= 0 ? getChannel(sources.c) : nullptr;
    if (!first || !second || (sources.c >= 0 && !third))
        return;   // a source was deleted since: the values stay as they were
    DataChannel *magnitude = channels[slot].get();
    const int nodes = magnitude->getValueCount();
    for (int n = 0; n < nodes; ++n) {
        const float z = third ? third->getValue(n) : 0.0f;
        magnitude->setValue(n, vectorLength(first->getValue(n), second->getValue(n), z));
    }
    // Recomputed values replace the old ones whole: so does their range.
    magnitude->resetRange();
}

float Dataset::vectorLength(float a, float b, float c)
{
    const double x = a;
    const double y = b;
    const double z = c;
    return std::sqrt(static_cast<float>(x * x + y * y + z * z));
}

bool Dataset::replaceFileChannels(std::vector<std::vector<float>> &values)
{
    if (static_cast<int>(values.size()) != channelCount)
        return false;
    for (int k = 0; k < channelCount; ++k) {
        if (!channels[k] || static_cast<int>(values[k].size()) != channels[k]->getValueCount())
            return false;
    }
    for (int k = 0; k < channelCount; ++k)
        channels[k]->replaceValues(std::move(values[k]));
    for (int slot = 0; slot < slotCount; ++slot) {
        if (channels[slot] && magnitudeSources[slot].a >= 0)
            computeMagnitude(slot);
    }
    return true;
}

int Dataset::findMagnitudeChannel(int a, int b, int c) const
{
    for (int slot = 0; slot < slotCount; ++slot) {
        const MagnitudeSources &sources = magnitudeSources[slot];
        if (channels[slot] && sources.a == a && sources.b == b && sources.c == c)
            return slot;
    }
    return -1;
}
