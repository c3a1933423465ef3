#include "timeseries/TimestepSource.h"

#include "dataset/DataFile.h"
#include "dataset/Dataset.h"

TimestepSource::TimestepSource(const Dataset &dataset)
    : base(dataset.getBasePath()),
      swap(dataset.isByteSwapped()),
      nodes(static_cast<std::size_t>(dataset.getGrid()->getNodeCount())),
      floatsPerNode(dataset.getNumChannels()),
      timesteps(dataset.getTimesteps())
{
}

std::string TimestepSource::fileName(int timestep) const
{
    return Dataset::dataFileName(base, static_cast<unsigned>(timestep));
}

bool TimestepSource::readInterleaved(int timestep, std::unique_ptr<float[]> &buffer) const
{
    if (timestep < 0 || base.empty()) {
        buffer.reset();
        return false;
    }
    const std::size_t count = nodes * static_cast<std::size_t>(floatsPerNode);
    return readDataFloats(fileName(timestep), count, swap, buffer) == DataFileStatus::Read;
}

std::shared_ptr<TimestepData> TimestepSource::read(int timestep) const
{
    auto data = std::make_shared<TimestepData>();
    data->timestep = timestep;
    std::unique_ptr<float[]> buffer;
    if (!readInterleaved(timestep, buffer))
        return data;
    const std::size_t stride = static_cast<std::size_t>(floatsPerNode);
    data->channels.resize(stride);
    for (std::size_t k = 0; k < stride; ++k) {
        // Reserved, not resized: each value is written once.
        std::vector<float> &values = data->channels[k];
        values.reserve(nodes);
        const float *from = buffer.get() + k;
        for (std::size_t n = 0; n < nodes; ++n)
            values.push_back(from[n * stride]);
    }
    data->read = true;
    return data;
}
