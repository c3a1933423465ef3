#pragma once

#include <QObject>

#include "dataset/DatasetOptions.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class Dataset;

// Reads a dataset on a worker thread while the calling (GUI) thread's events
// go on, so the window answers, repaints and can cancel while a big field is
// read. run() returns once the worker is done, with the dataset; loaded is
// false when reading failed (the reader has written why; the dataset tells
// what it can of the refusal) or was cancelled. Nothing of a cancelled open
// stays; the caller shows a dataset it gets on its own thread. When no thread
// can be started the open is refused with a "+ " line, nothing read.
class DatasetOpening : public QObject
{
    Q_OBJECT

public:
    explicit DatasetOpening(QObject *parent = nullptr);
    ~DatasetOpening() override;

    std::unique_ptr<Dataset> run(const std::string &path, const DatasetOptions &options, bool &loaded);
    // Ends the open under way at the reader's next block; any thread.
    void cancel();
    // The last run ended by cancel().
    bool wasCancelled() const { return cancelledRun; }
    bool isRunning() const { return running > 0; }
    // Called on the worker thread with every report (0 … 1), before the
    // report checks for a cancel: a test can cancel at a fixed point.
    void setWorkerObserver(std::function<void(double)> observer) { workerObserver = std::move(observer); }
    // Starts the reading thread; std::thread's own by default. A test gives
    // one that throws std::system_error, as a process at its thread limit does.
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;
    void setThreadStarter(ThreadStarter starter) { threadStarter = std::move(starter); }

signals:
    // Percent of the open read, on the calling thread; 0 when it starts.
    void progressed(int percent);

private:
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    std::function<void(double)> workerObserver;
    ThreadStarter threadStarter;
    int running = 0;                // runs under way (a newer one may start inside an older one's wait)
    bool cancelledRun = false;
};
