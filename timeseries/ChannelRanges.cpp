/*
 * Folds timesteps into running minima and maxima, one pair per channel and one for the velocity
 * length. Both include overloads widen the same state, one from interleaved records and the other
 * from an array per channel. Ranges only grow; starting afresh takes a new object.
 */
#include "timeseries/ChannelRanges.h"

#include "dataset/Dataset.h"

#include <algorithm>
#include <limits>

namespace {

const float infinity = std::numeric_limits<float>::infinity();

// Comparisons are false for a value that is not a number, so it widens nothing.
void widen(float value, float &low, float &high)
{
    if (value < low)
        low = value;
    if (value > high)
        high = value;
}

} // namespace

ChannelRanges::ChannelRanges(int channels)
    : minimum(static_cast<std::size_t>(channels > 0 ? channels : 0), infinity),
      maximum(static_cast<std::size_t>(channels > 0 ? channels : 0), -infinity),
      counted(static_cast<std::size_t>(channels > 0 ? channels : 0), 0),
      magnitudeLow(infinity),
      magnitudeHigh(-infinity)
{
}

void ChannelRanges::include(const float *records, std::size_t nodes)
{
    const std::size_t stride = minimum.size();
    for (std::size_t n = 0; n < nodes; ++n) {
        const float *record = records + n * stride;
        for (std::size_t k = 0; k < stride; ++k)
            widen(record[k], minimum[k], maximum[k]);
        // The length needs its own range because component extremes may come from different nodes:
        // (3, 0, 0) and (0, 4, 0) have lengths 3 and 4, while the component maxima would suggest
        // 5.
        if (stride >= static_cast<std::size_t>(Dataset::velocityChannels))
            widen(Dataset::vectorLength(record[0], record[1], record[2]), magnitudeLow, magnitudeHigh);
    }
    // A timestep without nodes adds to included but not to any channel's count, as it gave no
    // values.
    if (nodes > 0) {
        for (int &count : counted)
            ++count;
    }
    ++included;
}

void ChannelRanges::include(const std::vector<std::vector<float>> &channels)
{
    const std::size_t count = std::min(channels.size(), minimum.size());
    for (std::size_t k = 0; k < count; ++k) {
        float low = minimum[k];
        float high = maximum[k];
        for (const float value : channels[k])
            widen(value, low, high);
        minimum[k] = low;
        maximum[k] = high;
        if (!channels[k].empty())
            ++counted[k];
    }
    if (count >= static_cast<std::size_t>(Dataset::velocityChannels)) {
        const std::vector<float> &x = channels[0];
        const std::vector<float> &y = channels[1];
        const std::vector<float> &z = channels[2];
        // If one component's array is empty, nodes is 0 and the magnitude range stays as it was.
        const std::size_t nodes = std::min(x.size(), std::min(y.size(), z.size()));
        for (std::size_t n = 0; n < nodes; ++n)
            widen(Dataset::vectorLength(x[n], y[n], z[n]), magnitudeLow, magnitudeHigh);
    }
    ++included;
}
