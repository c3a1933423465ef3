// libFuzzer target: the NetCDF reader on structurally valid but odd files,
// written from the input through the netCDF C library (fuzz/NetcdfInputs.h).
#include "fuzz/NetcdfInputs.h"
#include "fuzz/ReaderInputs.h"

#include <string>

namespace {
const std::string &inputFolder()
{
    static const InputFolder folder("fuzz_netcdf");
    return folder.path();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runNetcdfInput(data, size, inputFolder());
    return 0;
}
