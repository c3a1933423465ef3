/*
 * Carries an open's progress and cancellation through a per-thread stack of objects, each linked
 * to the one it displaced, so they must be destroyed in reverse order on the thread that created
 * them.
 */
#include "dataset/LoadProgress.h"

thread_local LoadProgress *LoadProgress::current = nullptr;

LoadProgress::LoadProgress(Observer observer, std::shared_ptr<const std::atomic<bool>> cancelled)
    : observer(std::move(observer)),
      cancelled(std::move(cancelled)),
      outer(current)
{
    current = this;
}

LoadProgress::~LoadProgress()
{
    current = outer;
}

void LoadProgress::report(std::size_t done, std::size_t total)
{
    LoadProgress *progress = current;
    if (!progress)
        return;
    // A stage with nothing to read counts as complete. Halfway through a stage from 0.2 to 0.6,
    // the share reached is 0.2 + 0.4 * 0.5 = 0.4.
    const double part = total > 0 ? double(done) / double(total) : 1.0;
    progress->reached = progress->stageFrom + (progress->stageTo - progress->stageFrom) * part;
    if (progress->observer)
        progress->observer(progress->reached);
    if (progress->cancelled && progress->cancelled->load())
        throw LoadCancelled();
}

bool LoadProgress::stillWanted()
{
    LoadProgress *progress = current;
    if (!progress)
        return true;
    if (progress->observer)
        progress->observer(progress->reached);
    return !(progress->cancelled && progress->cancelled->load());
}

void LoadProgress::setStage(double from, double to)
{
    if (current) {
        current->stageFrom = from;
        current->stageTo = to;
    }
}
