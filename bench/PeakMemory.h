#pragma once

// The process's peak resident memory (VmHWM of /proc/self/status), which can
// be lowered to the current resident size before a measurement so that each
// figure reports its own peak.
class PeakMemory
{
public:
    // Lowers the peak to the current resident size (writes 5 to
    // /proc/self/clear_refs); without that file the peak stays the process's.
    static void reset();
    // Peak resident memory in MiB: VmHWM, or getrusage's ru_maxrss where
    // /proc is not readable.
    static double peakMiB();
    // Resident memory now in MiB (VmRSS), 0 where /proc is not readable.
    static double residentMiB();
    // The peak resident memory (VmHWM) of process pid's program so far, in
    // bytes; 0 once it has ended or where /proc is not readable.
    static long long peakBytesOf(int pid);
};
