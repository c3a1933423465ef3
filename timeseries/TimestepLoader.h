#pragma once

#include "timeseries/TimestepSource.h"

#include <QFuture>
#include <QThreadPool>

#include <functional>
#include <memory>

// Reads timesteps for the GUI thread, one ahead on a worker thread.
//
// prefetch(k) starts reading timestep k on the loader's own worker thread
// while the caller goes on; take(k) returns timestep k, from the prefetch
// when it was k (waiting for it to finish if need be), otherwise read on the
// calling thread. At most one prefetched timestep is held at any time, so
// memory stays at the shown timestep plus one.
//
// setSource() and stop() wait for a read in progress and drop its result:
// after them no timestep of the earlier source is ever handed out. The
// destructor does the same, so the worker never outlives the loader.
class TimestepLoader
{
public:
    TimestepLoader();
    ~TimestepLoader();
    TimestepLoader(const TimestepLoader &) = delete;
    TimestepLoader &operator=(const TimestepLoader &) = delete;

    void setSource(const TimestepSource &newSource);
    // Work run on the worker thread on every timestep read ahead, after a
    // successful read (it may fill TimestepData::prepared); none when empty.
    // Waits for a read in progress first, as setSource does.
    using Preparation = std::function<void(TimestepData &data)>;
    void setPreparation(const Preparation &newPreparation);
    const TimestepSource &getSource() const { return source; }

    std::shared_ptr<TimestepData> take(int timestep);
    // Starts reading timestep in the background, dropping a prefetch of
    // another timestep; a timestep outside 0 … count - 1 is not read.
    void prefetch(int timestep);
    // Waits for the worker and drops what it read.
    void stop();

    // The timestep being or already read ahead, -1 when none.
    int prefetchedTimestep() const { return pendingTimestep; }
    // Timesteps take() found already read ahead (for tests and the benchmark).
    int prefetchHits() const { return hits; }

private:
    TimestepSource source;
    Preparation preparation;
    QThreadPool worker;                                 // one thread: one read at a time
    QFuture<std::shared_ptr<TimestepData>> pending;     // the read ahead, if any
    int pendingTimestep = -1;
    int hits = 0;
};
