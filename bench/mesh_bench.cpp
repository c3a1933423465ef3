/*
 * Reads the sizes of a mesh benchmark from the command line and runs it once; bad input ends with
 * status 2 before the benchmark is built.
 */
#include "bench/MeshBenchmark.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// ondrevo_mesh_bench [--nodes N] [--threads T] [--reps R]
int main(int argc, char **argv)
{
    int nodes = 1000000, threads = 0, reps = 5;
    // Steps over name and value pairs, so a last name without a value is ignored and its default
    // stays.
    for (int k = 1; k + 1 < argc; k += 2) {
        if (std::strcmp(argv[k], "--nodes") == 0)
            nodes = std::atoi(argv[k + 1]);
        else if (std::strcmp(argv[k], "--threads") == 0)
            threads = std::atoi(argv[k + 1]);
        else if (std::strcmp(argv[k], "--reps") == 0)
            reps = std::atoi(argv[k + 1]);
        else {
            std::fprintf(stderr, "+ unknown option %s\n", argv[k]);
            return 2;
        }
    }
    if (nodes < 16 || reps < 1) {
        std::fprintf(stderr, "+ --nodes must be at least 16 and --reps at least 1\n");
        return 2;
    }
    MeshBenchmark(nodes, threads, reps).run();
    return 0;
}
