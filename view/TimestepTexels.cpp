#include "view/TimestepTexels.h"

#include "dataset/DataChannel.h"
#include "dataset/DataFile.h"
#include "dataset/Dataset.h"
#include "view/FieldTexels.h"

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

} // namespace

TimestepLoader::Preparation TimestepTexels::preparer(const Dataset &dataset)
{
    const std::shared_ptr<FieldTexels> field = std::make_shared<FieldTexels>(*dataset.getGrid());
    field->setGeographic(dataset.isGeographic());
    return [field](TimestepData &data) { data.prepared = compute(*field, data); };
}

std::shared_ptr<TimestepTexels> TimestepTexels::compute(const FieldTexels &field, TimestepData &data)
{
    const size_t channels = data.channels.size();
    const size_t count = size_t(field.width()) * size_t(field.height());
    if (channels < size_t(Dataset::velocityChannels))
        return nullptr;
    for (const std::vector<float> &values : data.channels) {
        if (values.size() != count)
            return nullptr;
    }
    auto texels = std::make_shared<TimestepTexels>();
    texels->width = field.width();
    texels->height = field.height();
    texels->samples.resize(channels - 2);
    auto sample = [&](const DataChannel &channel, std::vector<float> &out) {
        resizeLargeArray(out, count);
        field.computeSampleTexels(channel, out.data());
    };
    {
        // The magnitude as Dataset::computeMagnitude makes it.
        const std::vector<float> &x = data.channels[0];
        const std::vector<float> &y = data.channels[1];
        const std::vector<float> &z = data.channels[2];
        std::vector<float> magnitude;
        resizeLargeArray(magnitude, count);
        for (size_t n = 0; n < count; ++n)
            magnitude[n] = Dataset::vectorLength(x[n], y[n], z[n]);
        LentChannel magnitudeChannel(field, magnitude);
        sample(magnitudeChannel.get(), texels->samples[0]);
    }
    {
        LentChannel velocityX(field, data.channels[0]);
        LentChannel velocityY(field, data.channels[1]);
        resizeLargeArray(texels->vectorTexels, count * 3);
        field.computeVectorTexels(velocityX.get(), velocityY.get(), texels->vectorTexels.data());
    }
    for (size_t k = size_t(Dataset::velocityChannels); k < channels; ++k) {
        LentChannel channel(field, data.channels[k]);
        sample(channel.get(), texels->samples[k - 2]);
    }
    return texels;
}
