#pragma once

#include <string>

#include "bench/BenchTable.h"

class FlowWidget;

// What the view costs while nobody touches it, measured over one span of
// wall-clock time in which the event loop runs with the view shown and its
// 10 ms repaint timer ticking.
struct IdleSpan
{
    double wallMillis = 0.0;        // length of the span
    double cpuMillis = 0.0;         // CPU time of the whole process in the span
    int ticks = 0;                  // repaint timer ticks handled in the span
    double responseMillis = 0.0;    // delay before the event loop took an event posted mid-span

    double percentOfCore() const;
    double ticksPerSecond() const;
    // A table entry: the span and the process's CPU time in it, in % of a core.
    BenchFigure figure(const std::string &name, int size) const;
};

class IdleCost
{
public:
    // Runs the event loop for seconds (longer when a frame outlasts it). The
    // CPU time is the process's, not the calling thread's: Mesa's software
    // renderer draws on threads of its own. Half way through, another thread
    // posts an event, as input from the window system would arrive; the
    // response is how long it waited for the event loop. The view's
    // frame-rate lines go to /dev/null meanwhile.
    static IdleSpan measure(FlowWidget &view, double seconds);
    static constexpr double spanSeconds = 3.0;
};
