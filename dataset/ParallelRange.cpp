/*
 * Spreads a range of items over threads that draw chunks from a shared atomic counter until it
 * runs out, so a slow chunk does not hold up the others. The caller works as job 0, and the call
 * returns after the helpers are joined.
 */
#include "dataset/ParallelRange.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

int ParallelRange::availableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int ParallelRange::threadsFor(int threads, long long items, long long chunk)
{
    if (threads <= 0)
        threads = availableCores();
    // Rounded up, so that no thread is started without a chunk to take: 40000 items in chunks of
    // 16384 make 3 chunks, and 8 cores yield 3 threads.
    const long long chunks = chunk > 0 ? (items + chunk - 1) / chunk : 1;
    return int(std::max(1LL, std::min<long long>(threads, chunks)));
}

void ParallelRange::run(long long items, long long chunk, int threads,
                        const std::function<void(long long, long long)> &work)
{
    runIndexed(items, chunk, threads, [&](int, long long first, long long end) { work(first, end); });
}

void ParallelRange::runIndexed(long long items, long long chunk, int threads,
                               const std::function<void(int, long long, long long)> &work)
{
    if (items <= 0)
        return;
    chunk = std::max(1LL, chunk);
    const int count = threadsFor(threads, items, chunk);
    std::atomic<long long> next(0);
    auto drain = [&](int thread) {
        for (;;) {
            const long long first = next.fetch_add(chunk);
            if (first >= items)
                return;
            work(thread, first, std::min(items, first + chunk));
        }
    };
    runJobs(count, drain);
}

void ParallelRange::runJobs(int count, const std::function<void(int job)> &job)
{
    std::vector<std::thread> helpers;
    // The next job number to hand out. If starting job 3 of 8 fails, helpers hold jobs 1 and 2,
    // and the caller runs 0 and then 3 to 7.
    int started = 1;
    if (count > 1) {
        helpers.reserve(size_t(count - 1));
        try {
            for (; started < count; ++started)
                helpers.emplace_back(job, started);
        } catch (const std::system_error &) {
            // No more threads: the caller takes the jobs left over.
        } catch (const std::bad_alloc &) {
            // Nor the memory to hand a job to one.
        }
    }
    if (count > 0)
        job(0);
    for (int left = started; left < count; ++left)
        job(left);
    // The jobs may refer to locals of the calling functions, such as the counter in runIndexed, so
    // the helpers must finish before this returns.
    for (std::thread &helper : helpers)
        helper.join();
}
