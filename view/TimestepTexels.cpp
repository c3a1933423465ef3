#include "view/TimestepTexels.h"

#include "dataset/DataChannel.h"
#include "dataset/LargeArrays.h"
#include "dataset/Dataset.h"
#include "view/FieldTexels.h"

#include <mutex>

namespace {

// One of the data's channels lent to a detached DataChannel for sampling,
// handed back when done.
class LentChannel
{
public:
    LentChannel(const FieldTexels &field, std::vector<float> &values)
        : values(values), channel(&field.gridGeometry(), std::move(values))
    {
    }
    ~LentChannel() { values = channel.releaseValues(); }
    LentChannel(const LentChannel &) = delete;
    LentChannel &operator=(const LentChannel &) = delete;

    const DataChannel &get() const { return channel; }

private:
    std::vector<float> &values;
    DataChannel channel;
};

// What the preparations of one dataset's timesteps share: the texels of the
// timestep prepared last, filled again once the view has let them go, and
// the magnitude's scratch array. Fresh arrays of a field's size cost a page
// fault every few kilobytes, which took longer than computing the texels.
struct ReusedTexels
{
    std::mutex lock;
    std::shared_ptr<TimestepTexels> last;
    std::vector<float> magnitude;
};

} // namespace

TimestepLoader::Preparation TimestepTexels::preparer(const Dataset &dataset,
                                                     const std::shared_ptr<const std::atomic<int>> &shownEntry)
{
    const std::shared_ptr<FieldTexels> field = std::make_shared<FieldTexels>(*dataset.getGrid());
    field->setGeographic(dataset.isGeographic());
    const std::shared_ptr<ReusedTexels> reused = std::make_shared<ReusedTexels>();
    const bool velocity = dataset.hasVelocity();
    return [field, shownEntry, reused, velocity](TimestepData &data) {
        const std::lock_guard<std::mutex> locked(reused->lock);
        // Held by nothing else, the last texels can be filled again.
        std::shared_ptr<TimestepTexels> texels = reused->last && reused->last.use_count() == 1
                                                     ? reused->last
                                                     : std::make_shared<TimestepTexels>();
        if (!compute(*field, data, shownEntry->load(), velocity, *texels, reused->magnitude)) {
            data.prepared = nullptr;
            return;
        }
        reused->last = texels;
        data.prepared = texels;
    };
}

bool TimestepTexels::compute(const FieldTexels &field, TimestepData &data, int shownEntry, bool velocity,
                             TimestepTexels &texels, std::vector<float> &magnitude)
{
    const size_t channels = data.channels.size();
    const size_t count = size_t(field.width()) * size_t(field.height());
    const size_t velocitySlots = size_t(Dataset::velocityChannels);
    if (channels < velocitySlots)
        return false;
    // Channels not read for this timestep are empty.
    for (const std::vector<float> &values : data.channels) {
        if (values.size() != count && !values.empty())
            return false;
    }
    for (size_t k = 0; velocity && k < velocitySlots; ++k) {
        if (data.channels[k].size() != count)
            return false;
    }
    texels.width = field.width();
    texels.height = field.height();
    // Entries: the magnitude and the scalar channels, or the scalar channels alone.
    texels.samples.resize(velocity ? channels - 2 : channels - velocitySlots);
    // Only the shown entry's samples; the others stay empty (their arrays kept).
    for (std::vector<float> &samples : texels.samples)
        samples.clear();
    auto sample = [&](const DataChannel &channel, std::vector<float> &out) {
        resizeLargeArray(out, count);
        field.computeSampleTexels(channel, out.data());
    };
    if (velocity && shownEntry == 0) {
        // The magnitude as Dataset::computeMagnitude makes it.
        const std::vector<float> &x = data.channels[0];
        const std::vector<float> &y = data.channels[1];
        const std::vector<float> &z = data.channels[2];
        resizeLargeArray(magnitude, count);
        for (size_t n = 0; n < count; ++n)
            magnitude[n] = Dataset::vectorLength(x[n], y[n], z[n]);
        LentChannel magnitudeChannel(field, magnitude);
        sample(magnitudeChannel.get(), texels.samples[0]);
    }
    if (velocity) {
        LentChannel velocityX(field, data.channels[0]);
        LentChannel velocityY(field, data.channels[1]);
        resizeLargeArray(texels.vectorTexels, count * 3);
        field.computeVectorTexels(velocityX.get(), velocityY.get(), texels.vectorTexels.data());
    } else {
        texels.vectorTexels.clear();
    }
    const size_t scalarSlot = size_t(shownEntry) + (velocity ? 2 : velocitySlots);
    const bool scalarEntry = velocity ? shownEntry > 0 : shownEntry >= 0;
    if (scalarEntry && scalarSlot < channels && data.channels[scalarSlot].size() == count) {
        LentChannel channel(field, data.channels[scalarSlot]);
        sample(channel.get(), texels.samples[size_t(shownEntry)]);
    }
    return true;
}
