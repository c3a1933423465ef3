// libFuzzer target: the grid and data file reader (Dataset::load) on any bytes.
// The input layout is described in fuzz/ReaderInputs.h.
#include "fuzz/ReaderInputs.h"

#include <string>

namespace {
const std::string &inputFolder()
{
    static const InputFolder folder("fuzz_dataset");
    return folder.path();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runDatasetInput(data, size, inputFolder());
    return 0;
}
