#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

// Thrown out of a report when the open it belongs to has been cancelled;
// Dataset::open catches it and discards what was read.
struct LoadCancelled
{
};

// Progress and cancellation of a dataset being opened. The thread that opens
// installs one for the time of the open; the readers tell how far they are
// with report(), which passes the share of the whole open done so far to the
// observer and, once the open is cancelled (from any thread), ends it by
// throwing LoadCancelled. Without one installed on the thread a report does
// nothing, so loads that nobody watches run as they always did.
class LoadProgress
{
public:
    // fraction: 0 … 1 of the whole open; called on the opening thread.
    using Observer = std::function<void(double fraction)>;

    // Installs itself on the calling thread until destroyed. cancelled: set
    // (by any thread) to end the open at its next report.
    LoadProgress(Observer observer, std::shared_ptr<const std::atomic<bool>> cancelled);
    ~LoadProgress();
    LoadProgress(const LoadProgress &) = delete;
    LoadProgress &operator=(const LoadProgress &) = delete;

    // done of total parts of the current stage are read.
    static void report(std::size_t done, std::size_t total);
    // For a wait that cannot be measured (another process's answer): passes
    // the share reached so far to the observer again and tells whether the
    // open is still wanted; false once it is cancelled, and the waiter then
    // ends its wait and throws LoadCancelled. True without one installed.
    static bool stillWanted();
    // The share of the open, from … to, that the next stage's reports fill.
    static void setStage(double from, double to);

private:
    Observer observer;
    std::shared_ptr<const std::atomic<bool>> cancelled;
    double stageFrom = 0.0;
    double stageTo = 1.0;
    double reached = 0.0;       // the share the last report passed on
    LoadProgress *outer;        // the one installed before, restored at the end

    static thread_local LoadProgress *current;
};
