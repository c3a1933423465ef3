#pragma once

#include "timeseries/TimestepData.h"

#include <cstddef>
#include <mutex>
#include <vector>

// Channel arrays of timesteps no longer wanted (one the dataset showed
// before, a read-ahead that was dropped), for later reads to fill again:
// fresh arrays of a large field cost a page fault every few kilobytes, which
// takes longer than reading the values into them. Safe on any thread.
//
// It keeps two sets, so that a jump (a read on the GUI thread while a
// dropped read-ahead still fills its own set) finds one too; of sets larger
// than largeSetBytes it keeps one, so that a big field's playback holds at
// most one set besides the shown and the read-ahead one.
class ChannelArrayPool
{
public:
    static constexpr std::size_t largeSetBytes = std::size_t(256) << 20;

    // Keeps channels' arrays, or lets them go when the pool is full.
    void give(TimestepData::Channels &&channels);
    // A set kept, or none.
    TimestepData::Channels take();
    int setCount() const;

private:
    mutable std::mutex lock;
    std::vector<TimestepData::Channels> sets;
};
