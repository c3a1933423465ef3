#pragma once

#include <functional>

// Work split over threads for the mesh unit: ranges of items handed out in
// chunks, each chunk to whichever thread asks next.
class ParallelRange
{
public:
    // The cores this process may run on (its affinity, so a run held to two
    // cores with taskset counts two); at least 1.
    static int availableCores();
    // threads asked for (0: availableCores()), but no more than the chunks.
    static int threadsFor(int threads, long long items, long long chunk);

    // Calls work(first, end) for consecutive ranges of at most chunk items
    // covering [0, items), on up to threads threads (0: availableCores()),
    // the calling thread among them. Returns when all are done.
    static void run(long long items, long long chunk, int threads,
                    const std::function<void(long long first, long long end)> &work);
    // The same, telling work which of the threadsFor() threads runs it
    // (0 … threadsFor() - 1), for per-thread scratch.
    static void runIndexed(long long items, long long chunk, int threads,
                           const std::function<void(int thread, long long first, long long end)> &work);
};
