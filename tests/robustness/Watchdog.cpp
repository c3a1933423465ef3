/*
 * A helper thread waits for the destructor's signal and aborts the whole process if the deadline
 * comes first.
 */
#include "Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(int seconds, std::string what)
{
    thread = std::thread([this, seconds, what]() {
        std::unique_lock<std::mutex> lock(mutex);
        // Testing finished under the lock covers spurious wakes and a destructor that signals
        // before this wait begins.
        if (!finishedOrTimedOut.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished; })) {
            std::fprintf(stderr, "FAIL! %s did not end within %d s\n", what.c_str(), seconds);
            std::fflush(stderr);
            std::abort();
        }
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    finishedOrTimedOut.notify_one();
    thread.join();
}
