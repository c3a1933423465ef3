#pragma once

#include <cstddef>
#include <vector>

// The smallest and largest value of each channel of a data file, and of the
// velocity magnitude, gathered over any number of timesteps. Ranges count
// only numbers, as a channel's own range does: a value that is not a number
// widens nothing, an infinite one widens the range to infinity.
class ChannelRanges
{
public:
    // channels: floats per node of the data file (velocity x, y, z and the
    // scalar channels). Every range starts empty (+inf, -inf).
    explicit ChannelRanges(int channels = 0);

    // Widens the ranges by one timestep: nodes records of channelCount()
    // interleaved floats, as a data file holds them.
    void include(const float *records, std::size_t nodes);

    // The same for a timestep held as one array per channel (as many arrays
    // as channelCount(), all of one length).
    void include(const std::vector<std::vector<float>> &channels);

    int channelCount() const { return static_cast<int>(minimum.size()); }
    float channelMin(int channel) const { return minimum[static_cast<std::size_t>(channel)]; }
    float channelMax(int channel) const { return maximum[static_cast<std::size_t>(channel)]; }
    // Range of the length of velocity (x, y, z), computed as the dataset computes it.
    float magnitudeMin() const { return magnitudeLow; }
    float magnitudeMax() const { return magnitudeHigh; }
    // Timesteps included so far.
    int timesteps() const { return included; }
    // Timesteps whose values of channel k were included (a channel not read
    // in a timestep is not).
    int timestepsOf(int channel) const
    {
        return channel >= 0 && channel < channelCount() ? counted[static_cast<std::size_t>(channel)] : 0;
    }

private:
    std::vector<float> minimum;     // [k]: smallest value of channel k
    std::vector<float> maximum;     // [k]: largest value of channel k
    std::vector<int> counted;       // [k]: timesteps that held channel k
    float magnitudeLow;
    float magnitudeHigh;
    int included = 0;
};
