// libFuzzer target: damaged GRIB files (the input is the file, GRIB 1 or 2)
// opened through the reader process, as the window opens them. ecCodes
// aborts or crashes on some such files; that ends the reader process with
// an error line, an expected refusal. What counts is that this process, the
// window's side, never fails. The fuzzer sees no coverage of the reader
// process, so it mostly mutates the seed files.
#include "fuzz/ReaderInputs.h"

#include <cstdlib>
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
    // A hung library is given up on well within libFuzzer's own -timeout.
    setenv("ONDREVO_READER_TIMEOUT", "1", 0);
    // The reader processes end on a library crash at once, without a symbolised report.
    const char *options = std::getenv("ASAN_OPTIONS");
    const std::string readerOptions = std::string(options ? options : "") + ":handle_segv=0:handle_sigbus=0"
                                    + ":handle_sigfpe=0:handle_abort=0:symbolize=0:detect_leaks=0";
    setenv("ASAN_OPTIONS", readerOptions.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runGribFileInput(data, size, inputFolder());
    return 0;
}
