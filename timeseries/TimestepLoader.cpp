#include "timeseries/TimestepLoader.h"

#include <chrono>
#include <utility>

TimestepLoader::TimestepLoader()
    : reader([](const TimestepSource &from, int timestep, TimestepData::Channels storage) {
          return from.read(timestep, std::move(storage));
      })
{
}

TimestepLoader::~TimestepLoader()
{
    stop();
    worker.waitForDone();
}

void TimestepLoader::setSource(const TimestepSource &newSource)
{
    stop();
    source = newSource;
    arrays = std::make_shared<ChannelArrayPool>();
}

void TimestepLoader::setWantedChannels(const std::vector<int> &wanted)
{
    stop();
    source.setWantedChannels(wanted);
}

void TimestepLoader::setPreparation(const Preparation &newPreparation)
{
    stop();
    preparation = newPreparation;
}

void TimestepLoader::setReader(Reader newReader)
{
    stop();
    reader = std::move(newReader);
}

std::shared_ptr<TimestepData> TimestepLoader::take(int timestep)
{
    if (pendingTimestep == timestep) {
        std::shared_ptr<TimestepData> data = pending.get();
        pendingTimestep = -1;
        ++hits;
        return data;
    }
    stop();
    return reader(source, timestep, arrays->take());
}

void TimestepLoader::prefetch(int timestep)
{
    if (timestep == pendingTimestep)
        return;
    stop();
    if (timestep < 0 || timestep >= source.declaredCount())
        return;
    // The worker gets its own copies of the source, the reader and the
    // preparation: it never reads the loader, which may be gone before a
    // dropped read ends.
    const unsigned request = ++*latestRequest;
    const auto read = std::make_shared<std::packaged_task<std::shared_ptr<TimestepData>()>>(
        [copy = source, read = reader, prepare = preparation, timestep, request, latest = latestRequest,
         pool = arrays]() -> std::shared_ptr<TimestepData> {
            if (*latest != request)
                return nullptr;   // dropped while queued
            std::shared_ptr<TimestepData> data = read(copy, timestep, pool->take());
            if (*latest != request) {
                // Dropped while it was read: its arrays serve a later read.
                if (data)
                    pool->give(std::move(data->channels));
                return nullptr;
            }
            if (prepare && data && data->isRead())
                prepare(*data);
            return data;
        });
    pending = read->get_future();
    worker.post([read] { (*read)(); });
    pendingTimestep = timestep;
}

void TimestepLoader::stop()
{
    if (pendingTimestep < 0)
        return;
    ++*latestRequest;
    // A read-ahead already done gives its arrays back; one under way does so when it ends.
    if (pending.valid() && pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        const std::shared_ptr<TimestepData> data = pending.get();
        if (data)
            arrays->give(std::move(data->channels));
    }
    pending = std::future<std::shared_ptr<TimestepData>>();
    pendingTimestep = -1;
}
