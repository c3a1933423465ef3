#pragma once

#include "timeseries/ChannelArrayPool.h"
#include "timeseries/TimestepSource.h"

#include "timeseries/BackgroundWorker.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>

// Reads timesteps for the GUI thread, one ahead on a worker thread.
//
// prefetch(k) starts reading timestep k on the loader's own worker thread
// while the caller goes on (where no thread can be started, it reads it
// there and then, BackgroundWorker); take(k) returns timestep k, from the prefetch
// when it was k (waiting for it to finish if need be), otherwise read on the
// calling thread: one read, never two.
//
// A read-ahead that is no longer wanted (another prefetch, a take of another
// timestep, setSource(), stop()) is dropped without waiting: one still
// queued is never read, one in progress finishes on the worker and its
// result is thrown away. After them no timestep of an earlier request or
// source is ever handed out. The destructor waits for the worker.
class TimestepLoader
{
public:
    // How a timestep is read: TimestepSource::read unless replaced (tests
    // replace it to hold a read at a point of their choosing). storage: arrays
    // to fill again, as TimestepSource::read takes them.
    using Reader = std::function<std::shared_ptr<TimestepData>(const TimestepSource &source, int timestep,
                                                               TimestepData::Channels storage)>;

    TimestepLoader();
    ~TimestepLoader();
    TimestepLoader(const TimestepLoader &) = delete;
    TimestepLoader &operator=(const TimestepLoader &) = delete;

    void setSource(const TimestepSource &newSource);
    // Work run on the worker thread on every timestep read ahead, after a
    // successful read (it may fill TimestepData::prepared); none when empty.
    // Drops a read in progress first, as setSource does.
    using Preparation = std::function<void(TimestepData &data)>;
    void setPreparation(const Preparation &newPreparation);
    const TimestepSource &getSource() const { return source; }
    // The channels later reads ask for; drops the read-ahead, as setSource
    // does, but keeps the arrays for later reads to fill.
    void setWantedChannels(const std::vector<int> &wanted);
    void setReader(Reader newReader);

    std::shared_ptr<TimestepData> take(int timestep);
    // Starts reading timestep in the background, dropping a prefetch of
    // another timestep; a timestep outside 0 … count - 1 is not read.
    void prefetch(int timestep);
    // Drops the read-ahead, without waiting for it.
    void stop();
    // Arrays of a timestep no longer shown, for later reads to fill again:
    // playing a series then allocates no new arrays for each timestep. The
    // arrays of dropped read-aheads are kept the same way.
    void recycle(TimestepData::Channels &&channels) { arrays->give(std::move(channels)); }

    // The timestep being or already read ahead, -1 when none.
    int prefetchedTimestep() const { return pendingTimestep; }
    // Timesteps take() found already read ahead (for tests and the benchmark).
    int prefetchHits() const { return hits; }

private:
    TimestepSource source;
    Preparation preparation;
    Reader reader;
    // Arrays for later reads of this source to fill; a new source starts a new pool.
    std::shared_ptr<ChannelArrayPool> arrays = std::make_shared<ChannelArrayPool>();
    // The read ahead, if any (not valid when none). Declared before the
    // worker, whose destructor waits for the reads still under way.
    std::future<std::shared_ptr<TimestepData>> pending;
    BackgroundWorker worker;                            // one thread: one read at a time
    int pendingTimestep = -1;
    // Counts the read-aheads asked for; a queued read whose number is no
    // longer the latest is not started.
    std::shared_ptr<std::atomic<unsigned>> latestRequest = std::make_shared<std::atomic<unsigned>>(0);
    int hits = 0;
};
