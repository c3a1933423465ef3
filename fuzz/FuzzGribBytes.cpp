// libFuzzer target: damaged GRIB files (the input is the file, GRIB 1 or 2)
// opened through the reader process, as the window opens them. ecCodes
// aborts or crashes on some such files; that ends the reader process with
// an error line, an expected refusal. What counts is that this process, the
// window's side, never fails. The fuzzer sees no coverage of the reader
// process, so it mostly mutates the seed files.
#include "fuzz/ReaderInputs.h"

#include <string>

namespace {
const std::string &inputFolder()
{
    static const InputFolder folder("fuzz_grib_bytes");
    return folder.path();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    prepareReaderProcessFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runGribFileInput(data, size, inputFolder());
    return 0;
}
