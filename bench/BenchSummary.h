#pragma once

#include <cstdio>
#include <vector>

class BenchTable;

// The lines under the table that hold the figures against the aims of the
// work on large grids:
// - the cost per texel of the textures, per step of a seeded trace and per
//   point of the evenly spaced placement at the largest size over the
//   smallest (aim: at most 2);
// - opening a 1024 x 1024 field, load and loadData (aim: well under a second);
// - the texel computation of one channel over the bilinear yardstick (aim: at
//   most 3);
// - the CPU time of the idle view with a dataset shown (aim: at most 5 % of a
//   core), and without one.
// Costs and ratios of single-threaded work are judged on the measuring
// thread's CPU time, which other programs on a shared machine disturb far
// less than the wall-clock time shown beside it; the opening, which waits for
// the GL driver's threads, on wall-clock time. A figure that was not measured
// is left out.
class BenchSummary
{
public:
    static void print(const BenchTable &table, const std::vector<int> &sizes, const std::vector<int> &dSeps,
                      std::FILE *out);
};
