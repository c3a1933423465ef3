#include "dataset/DataFile.h"

#include "dataset/FileBytes.h"

#include <cstdio>

DataFileStatus readDataFloats(const std::string &path, std::size_t floatCount, bool swap,
                              std::unique_ptr<float[]> &buffer)
{
    buffer.reset();
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return DataFileStatus::CannotOpen;
    const long long available = remainingBytes(file.get());
    if (available < 0 || static_cast<unsigned long long>(available) < floatCount * sizeof(float))
        return DataFileStatus::TooShort;
    buffer.reset(new float[floatCount]);
    if (std::fread(buffer.get(), sizeof(float), floatCount, file.get()) < floatCount) {
        buffer.reset();
        return DataFileStatus::TooShort;
    }
    if (swap)
        swapFloatBytes(buffer.get(), floatCount);
    return DataFileStatus::Read;
}
