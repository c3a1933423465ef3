#pragma once

#include <cstdio>
#include <string>

class FlowWidget;

// Measures opening one big generated field (size x size nodes, one scalar
// channel) and prints its figures:
// - the viewer itself, as a user starts it: `ondrevo FILE --screenshot`, in
//   its own process, viewerRuns times: the median wall time to the picture
//   with every run's, and the peak resident memory per node, or the refusal
//   line it ended with. Each run starts after the files are on disk and a
//   pause of a few seconds, so that it finds the machine as a user opening a
//   file would: memory a process freed just before is no longer at hand (this
//   virtual machine hands freed memory back to its host after a moment, and a
//   run right after another would find it cheaper than any user does);
// - then, for fields the benchmark process can hold beside it, the phases in
//   this process: reading the files' bytes alone, reading the grid, loading
//   the dataset (grid and data), the value ranges, the texel build of each
//   texture on all cores (in the bands the view uploads), and loadData as a
//   whole; each as time, ns per node and the ratio to reading the bytes.
// The files are read from the page cache (they have just been written).
class OpeningBenchmark
{
public:
    OpeningBenchmark(FlowWidget &view, std::FILE *out, int viewerRuns);
    OpeningBenchmark(const OpeningBenchmark &) = delete;
    OpeningBenchmark &operator=(const OpeningBenchmark &) = delete;

    // binFolder: where ondrevo and make_sample_data are; folder: where the
    // field is written (and removed again). False when the field cannot be made.
    bool run(int size, const std::string &binFolder, const std::string &folder);

    // Largest field whose phases are measured in this process as well.
    static const int largestInProcess = 8192;

private:
    void measureViewer(int size, const std::string &binFolder, const std::string &gridPath);
    void measurePhases(int size, const std::string &gridPath, const std::string &dataPath);

    FlowWidget &view;
    std::FILE *out;
    int viewerRuns;
};
