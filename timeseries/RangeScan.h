#pragma once

#include "timeseries/ChannelRanges.h"
#include "timeseries/TimestepSource.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Gathers the value range of every channel over all timesteps of a dataset,
// reading one timestep after the other on a worker thread of its own, so the
// window stays usable meanwhile. Timesteps whose file cannot be read are
// skipped and counted.
//
// progressed() and finished() arrive on the thread that owns the scan (the
// GUI thread), queued; a scan that was cancelled or replaced reports
// nothing more. cancel(), start() and the destructor stop the worker and
// wait for it.
class RangeScan : public QObject
{
    Q_OBJECT

public:
    explicit RangeScan(QObject *parent = nullptr);
    ~RangeScan() override;

    // Scans timesteps 0 … declaredCount() - 1 of source, cancelling any scan
    // in progress.
    void start(const TimestepSource &source);
    // Stops the scan in progress and forgets the result of any earlier one.
    void cancel();

    bool isRunning() const { return running; }
    bool isComplete() const { return complete; }
    // The ranges of the last complete scan.
    const ChannelRanges &result() const { return ranges; }
    // Timesteps of the last complete scan that could not be read.
    int unreadableTimesteps() const { return unreadable; }

signals:
    // done of total timesteps have been read (or found unreadable).
    void progressed(int done, int total);
    void finished();

private slots:
    void workerProgressed(unsigned scan, int done, int total);
    void workerFinished(unsigned scan);

signals:
    // From the worker thread; connected queued to the slots above.
    void workerStep(unsigned scan, int done, int total);
    void workerDone(unsigned scan);

private:
    struct Outcome
    {
        ChannelRanges ranges;
        int unreadable = 0;
    };
    void scan(const TimestepSource &source, unsigned scanNumber, std::shared_ptr<Outcome> outcome);

    QThreadPool worker;
    QFuture<void> pending;
    std::atomic<bool> cancelled{false};
    unsigned currentScan = 0;               // reports of other scans are stale
    std::shared_ptr<Outcome> outcome;       // written by the worker until it reports done
    bool running = false;
    bool complete = false;
    ChannelRanges ranges;
    int unreadable = 0;
};
