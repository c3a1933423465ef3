#pragma once

// Measures wall-clock time in seconds with the high-resolution performance
// counter (PerformanceCounter), falling back to the C library's clock() when
// the counter cannot be read. Used for the frame-rate line.
//
// A new stopwatch is running and starts at the moment of construction.
class Stopwatch
{
public:
    Stopwatch();

    // Starts again from now, running.
    void restart();
    // Halts the watch; now() then stays at the stop time.
    void stop();
    // Seconds from the start to now.
    double elapsed() const;
    // The current time in seconds while running, otherwise the stop time.
    double now() const;
    bool isRunning() const { return running; }

private:
    double startTime = 0.0;     // seconds
    double stopTime = 0.0;      // seconds
    bool running = false;
};
