/*
 * Recycles channel arrays between timesteps: give moves a set in while there is room, and take
 * moves the most recently given one out, leaving the caller to own it. One mutex guards the list
 * of sets.
 */
#include "timeseries/ChannelArrayPool.h"

#include <utility>

namespace {

std::size_t bytesOf(const TimestepData::Channels &channels)
{
    std::size_t bytes = 0;
    for (const std::vector<float> &values : channels)
        bytes += values.capacity() * sizeof(float);
    return bytes;
}

} // namespace

void ChannelArrayPool::give(TimestepData::Channels &&channels)
{
    if (channels.empty())
        return;
    // The limit follows the incoming set alone: one above 256 MiB is kept only by an empty pool.
    const std::size_t kept = bytesOf(channels) > largeSetBytes ? 1 : 2;
    TimestepData::Channels released;
    {
        const std::lock_guard<std::mutex> locked(lock);
        if (sets.size() < kept)
            sets.push_back(std::move(channels));
        else
            released = std::move(channels);
    }
    // A set not kept is freed outside the lock.
}

TimestepData::Channels ChannelArrayPool::take()
{
    const std::lock_guard<std::mutex> locked(lock);
    if (sets.empty())
        return {};
    TimestepData::Channels channels = std::move(sets.back());
    sets.pop_back();
    return channels;
}

int ChannelArrayPool::setCount() const
{
    const std::lock_guard<std::mutex> locked(lock);
    return int(sets.size());
}
