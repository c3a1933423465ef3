#include "timeseries/TimestepLoader.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

TimestepLoader::TimestepLoader()
    : reader([](const TimestepSource &from, int timestep) { return from.read(timestep); })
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

void TimestepLoader::setReader(Reader newReader)
{
    stop();
    reader = std::move(newReader);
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
    return reader(source, timestep);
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
    pending = QtConcurrent::run(&worker, [copy = source, read = reader, prepare = preparation, timestep, request,
                                          latest = latestRequest]() -> std::shared_ptr<TimestepData> {
        if (*latest != request)
            return nullptr;   // dropped while queued
        std::shared_ptr<TimestepData> data = read(copy, timestep);
        if (prepare && data && data->isRead() && *latest == request)
            prepare(*data);
        return data;
    });
    pendingTimestep = timestep;
}

void TimestepLoader::stop()
{
    if (pendingTimestep < 0)
        return;
    ++*latestRequest;
    pending = QFuture<std::shared_ptr<TimestepData>>();
    pendingTimestep = -1;
}
