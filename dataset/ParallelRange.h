#pragma once

#include <functional>

// Work split over threads: ranges of items handed out in chunks, each chunk
// to whichever thread asks next, and the threads under it.
//
// A thread that cannot be started (the process or user limit reached:
// std::thread throws std::system_error, or no memory is left to hand it its
// job) costs no work: what it would have done runs on the calling thread,
// so every job finishes however many threads the system grants, one
// included, and nothing is thrown.
class ParallelRange
{
public:
    // Calls job(0) ... job(count - 1), each on a thread of its own, job 0
    // on the calling thread; the jobs whose threads cannot be started run
    // on the calling thread after job 0, in order. Returns when all are done.
    // Jobs that take their work from a shared queue (as run does) thus
    // share it among the threads there are.
    static void runJobs(int count, const std::function<void(int job)> &job);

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
