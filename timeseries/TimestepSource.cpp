#include "timeseries/TimestepSource.h"

#include "dataset/Dataset.h"
#include "dataset/DatasetReader.h"

#include <algorithm>

TimestepSource::TimestepSource(const Dataset &dataset)
    : reader(dataset.getReader()),
      nodes(static_cast<std::size_t>(dataset.getGrid()->getNodeCount())),
      floatsPerNode(dataset.getNumChannels()),
      timesteps(dataset.getTimesteps()),
      wanted(dataset.wantedChannels(dataset.hasVelocity() ? -1 : Dataset::velocityChannels))
{
}

std::string TimestepSource::fileName(int timestep) const
{
    return reader ? reader->timestepName(timestep) : std::string();
}

std::string TimestepSource::unreadableLine(int timestep) const
{
    return reader ? reader->unreadableTimestepLine(timestep) : std::string();
}

std::shared_ptr<TimestepData> TimestepSource::read(int timestep, TimestepData::Channels storage) const
{
    auto data = std::make_shared<TimestepData>();
    data->timestep = timestep;
    if (!reader || timestep < 0)
        return data;
    // A wanted channel without an array takes one of a channel not wanted
    // (the one shown before); the others stay for a reader that fills every
    // channel anyway, and one that does not lets them go.
    storage.resize(static_cast<std::size_t>(std::max(floatsPerNode, 0)));
    const auto isWanted = [this](std::size_t k) {
        return std::find(wanted.begin(), wanted.end(), static_cast<int>(k)) != wanted.end();
    };
    for (int k : wanted) {
        std::vector<float> &target = storage[static_cast<std::size_t>(k)];
        for (std::size_t other = 0; other < storage.size() && target.capacity() == 0; ++other) {
            if (!isWanted(other) && storage[other].capacity() > 0)
                target.swap(storage[other]);
        }
    }
    data->channels = std::move(storage);
    // A reader that delivers other counts than the dataset holds is not read.
    if (!reader->readChannels(timestep, wanted, data->channels)
        || data->channels.size() != static_cast<std::size_t>(floatsPerNode)) {
        data->channels.clear();
        return data;
    }
    for (int k : wanted) {
        if (data->channels[static_cast<std::size_t>(k)].size() != nodes) {
            data->channels.clear();
            return data;
        }
    }
    for (const std::vector<float> &values : data->channels) {
        if (values.size() != nodes && !values.empty()) {
            data->channels.clear();
            return data;
        }
    }
    data->read = true;
    return data;
}
