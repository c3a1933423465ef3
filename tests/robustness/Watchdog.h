#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Ends the process with a message when the work it guards has not finished
// within the deadline, so that a hang fails the test instead of stalling it.
// The guarded work is the lifetime of the object.
class Watchdog
{
public:
    Watchdog(int seconds, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex mutex;
    std::condition_variable finishedOrTimedOut;
    bool finished = false;
    std::thread thread;
};
