/*
 * Hands jobs from posting threads to one worker thread through a queue guarded by lock. The worker
 * waits on changed for a job or the end, and waitForDone waits on it for an empty queue and an
 * idle worker. Both share that one condition variable, so notify_all is needed: waking a single
 * waiter could pick the wrong one.
 */
#include "timeseries/BackgroundWorker.h"

#include <new>
#include <system_error>

BackgroundWorker::~BackgroundWorker()
{
    waitForDone();
    {
        const std::lock_guard<std::mutex> locked(lock);
        ending = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

bool BackgroundWorker::post(std::function<void()> job)
{
    {
        std::unique_lock<std::mutex> locked(lock);
        bool started = thread.joinable();
        if (!started) {
            try {
                thread = std::thread(&BackgroundWorker::serve, this);
                started = true;
            } catch (const std::system_error &) {
            } catch (const std::bad_alloc &) {
            }
        }
        if (started) {
            queue.push_back(std::move(job));
            locked.unlock();
            changed.notify_all();
            return true;
        }
    }
    // No thread, so nothing queued before it either: running it now keeps the order.
    job();
    return false;
}

void BackgroundWorker::waitForDone()
{
    std::unique_lock<std::mutex> locked(lock);
    changed.wait(locked, [this] { return queue.empty() && !busy; });
}

void BackgroundWorker::serve()
{
    std::unique_lock<std::mutex> locked(lock);
    for (;;) {
        changed.wait(locked, [this] { return !queue.empty() || ending; });
        // Ending counts only once the queue is empty, so jobs still queued are run first.
        if (queue.empty())
            return;
        std::function<void()> job = std::move(queue.front());
        queue.pop_front();
        busy = true;
        locked.unlock();
        job();
        // Destroys what the job captured while the lock is free and before busy falls, so
        // waitForDone returns only after that.
        job = nullptr;
        locked.lock();
        busy = false;
        changed.notify_all();
    }
}
