#include "timeseries/TimestepLoader.h"

#include <QtConcurrent/QtConcurrentRun>

TimestepLoader::TimestepLoader()
{
    worker.setMaxThreadCount(1);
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
}

void TimestepLoader::setPreparation(const Preparation &newPreparation)
{
    stop();
    preparation = newPreparation;
}

std::shared_ptr<TimestepData> TimestepLoader::take(int timestep)
{
    if (pendingTimestep == timestep) {
        std::shared_ptr<TimestepData> data = pending.result();
        pending = QFuture<std::shared_ptr<TimestepData>>();
        pendingTimestep = -1;
        ++hits;
        return data;
    }
    stop();
    return source.read(timestep);
}

void TimestepLoader::prefetch(int timestep)
{
    if (timestep == pendingTimestep)
        return;
    stop();
    if (timestep < 0 || timestep >= source.declaredCount())
        return;
    // The worker gets its own copy of the source: it never reads the loader.
    const TimestepSource copy = source;
    const Preparation prepare = preparation;
    pending = QtConcurrent::run(&worker, [copy, prepare, timestep]() {
        std::shared_ptr<TimestepData> data = copy.read(timestep);
        if (prepare && data->isRead())
            prepare(*data);
        return data;
    });
    pendingTimestep = timestep;
}

void TimestepLoader::stop()
{
    if (pendingTimestep < 0)
        return;
    pending.waitForFinished();
    pending = QFuture<std::shared_ptr<TimestepData>>();
    pendingTimestep = -1;
}
