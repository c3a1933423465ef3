#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One worker thread that runs the jobs posted to it one after the other, in
// the order they were posted, while the poster goes on. The thread is
// started with the first job. When it cannot be started (the process or user
// limit on threads reached), the job runs on the posting thread before post
// returns, and the next post tries again: the work is done either way, only
// not in the background. Needs no Qt.
class BackgroundWorker
{
public:
    BackgroundWorker() = default;
    // Waits for every job posted, then ends the thread.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker &) = delete;
    BackgroundWorker &operator=(const BackgroundWorker &) = delete;

    // Queues job for the worker thread; false when it ran on the calling
    // thread instead.
    bool post(std::function<void()> job);
    // Returns once every job posted so far has run.
    void waitForDone();

private:
    void serve();

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;    // posted, not yet started, oldest first
    bool busy = false;                          // the thread runs a job
    bool ending = false;                        // the destructor waits for the thread to end
    std::thread thread;                         // not joinable until the first job
};
