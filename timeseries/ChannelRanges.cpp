#include "timeseries/ChannelRanges.h"

#include "dataset/Dataset.h"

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
        if (stride >= static_cast<std::size_t>(Dataset::velocityChannels))
            widen(Dataset::vectorLength(record[0], record[1], record[2]), magnitudeLow, magnitudeHigh);
    }
    ++included;
}
