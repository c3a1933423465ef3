/*
 * Reads single timesteps through the dataset's reader and accepts only those that fit the loaded
 * grid. The constructor copies the expected counts, and read() checks them without going back to
 * the dataset.
 */
#include "timeseries/TimestepSource.h"

#include "dataset/Dataset.h"
#include "dataset/DatasetReader.h"

TimestepSource::TimestepSource(const Dataset &dataset)
    : reader(dataset.getReader()),
      nodes(static_cast<std::size_t>(dataset.getGrid()->getNodeCount())),
      floatsPerNode(dataset.getNumChannels()),
      timesteps(dataset.getTimesteps())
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
    data->channels = std::move(storage);
    // A reader that delivers other counts than the dataset holds is not read.
    if (!reader->readTimestep(timestep, data->channels)
        || data->channels.size() != static_cast<std::size_t>(floatsPerNode)) {
        data->channels.clear();
        return data;
    }
    // One array of the wrong length rejects the whole timestep, so once isRead() is true each
    // channel holds exactly one value per node and can replace the dataset's channel of the same
    // index.
    for (const std::vector<float> &values : data->channels) {
        if (values.size() != nodes) {
            data->channels.clear();
            return data;
        }
    }
    data->read = true;
    return data;
}
