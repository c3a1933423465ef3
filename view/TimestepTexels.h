#pragma once

#include "timeseries/TimestepLoader.h"

#include <atomic>
#include <memory>
#include <vector>

class Dataset;
class FieldTexels;

// The texels of a timestep's textures, computed on the loader's worker
// thread from the values it has just read, so that showing the timestep on
// the GUI thread only normalises and uploads them. Needs no GL.
//
// Data textures hold samples before normalisation: the range a channel is
// shown with is known only when the timestep is shown (this timestep's or
// all timesteps'), and FieldTexels::normaliseTexels turns them into exactly
// the texels computeDataTexels gives.
struct TimestepTexels : TimestepPreparation
{
    int width = 0;                      // texels per row
    int height = 0;                     // rows
    std::vector<float> vectorTexels;    // computeVectorTexels of velocity x and y; empty without velocity
    // One per entry of the view's channel list: with a velocity [0] the
    // samples of its magnitude and [k] of slot k + 2, without one [k] of slot
    // k + 3; empty for every entry but the one shown when the timestep was
    // prepared.
    std::vector<std::vector<float>> samples;

    // The preparation for timesteps of dataset: the field's cell search is
    // done once here, the grid is read on the worker (it must stay as it is
    // while the loader uses the preparation). shownEntry names the data
    // texture the view shows when a timestep is prepared.
    static TimestepLoader::Preparation preparer(const Dataset &dataset,
                                                const std::shared_ptr<const std::atomic<int>> &shownEntry);
    // Computes the vector texels and the samples of entry shownEntry from
    // data's channels (velocity x, y, z, then the scalar channels) over field
    // into texels, filling its arrays again where they are large enough;
    // magnitude is scratch space. data's channels are left as they were.
    // False when they do not fit the field. velocity: the dataset has one.
    static bool compute(const FieldTexels &field, TimestepData &data, int shownEntry, bool velocity,
                        TimestepTexels &texels, std::vector<float> &magnitude);
};
