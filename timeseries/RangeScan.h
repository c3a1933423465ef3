#pragma once

#include "timeseries/ChannelRanges.h"
#include "timeseries/TimestepSource.h"

#include "timeseries/BackgroundWorker.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

// Gathers the value range of every channel over all timesteps of a dataset,
// reading one timestep after the other on a worker thread of its own, so the
// window stays usable meanwhile. Timesteps whose file cannot be read are
// skipped and counted; after missingRunLimit of them in a row the scan stops
// there (a header may declare far more timesteps than there are files), and
// the ranges are those of the timesteps before.
//
// progressed() and finished() arrive on the thread that owns the scan (the
// GUI thread), queued; a scan that was cancelled or replaced reports nothing
// more. Progress is reported at most once per hundredth of the timesteps and
// never while the previous report still waits in the queue, so the work and
// the memory a scan costs the GUI thread stay bounded whatever the count.
// cancel() and start() do not wait for the worker: a read in progress
// finishes on its own and is dropped. The destructor waits for it. Where no
// thread can be started the scan runs within start() (BackgroundWorker),
// its reports still queued.
class RangeScan : public QObject
{
    Q_OBJECT

public:
    static constexpr int missingRunLimit = 64;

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
    // Timesteps the last complete scan went through: the declared count, or
    // fewer when it stopped at a run of missing files.
    int scannedTimesteps() const { return scanned; }
    bool stoppedEarly() const { return complete && scanned < declared; }
    // The scan running or complete gathers the range of channel k: a
    // complete one read it, a running one asks for it.
    bool covers(int channel) const;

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
    // What the worker of one scan shares with the owner.
    struct Outcome
    {
        ChannelRanges ranges;
        int unreadable = 0;
        int scanned = 0;
        std::atomic<bool> cancelled{false};
        std::atomic<bool> reportQueued{false};   // a progress report waits in the queue
    };
    void scan(const TimestepSource &source, unsigned scanNumber, const std::shared_ptr<Outcome> &outcome);

    BackgroundWorker worker;
    unsigned currentScan = 0;               // reports of other scans are stale
    std::shared_ptr<Outcome> outcome;       // of the current scan; written by its worker until it reports done
    bool running = false;
    bool complete = false;
    ChannelRanges ranges;
    int unreadable = 0;
    int scanned = 0;
    int declared = 0;
    std::vector<int> wanted;                // the channels the scan asks for
};
