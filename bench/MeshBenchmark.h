#pragma once

#include <string>

// Times the resampling of model meshes onto the view: building the plan for
// a curvilinear grid and for a triangle mesh, a timestep's gather against
// the texel build of a rectilinear grid of as many nodes, and what the plan
// holds per texel. Prints one line per figure; needs no display.
class MeshBenchmark
{
public:
    // nodes: the node count of the curvilinear and rectilinear grids (the
    // triangle mesh has about as many triangles); threads: 0 for the cores
    // the process may use; reps: runs of each figure (the median is shown).
    MeshBenchmark(int nodes, int threads, int reps);
    void run();

private:
    void measureCurvilinear();
    void measureTriangles();
    void measureRectilinearTexels();
    void print(const std::string &figure, double millis, const std::string &note) const;

    int nodeCount;
    int threadCount;
    int repetitions;
    double rectilinearTexelMillis = 0.0;
    double curvilinearGatherMillis = 0.0;
};
