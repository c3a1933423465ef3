// libFuzzer target: the transfer-function XML reader (TransferFunctionFile::load)
// on any bytes.
#include "fuzz/ReaderInputs.h"

#include <string>

namespace {
const std::string &inputFolder()
{
    static const InputFolder folder("fuzz_transfer_file");
    return folder.path();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runTransferInput(data, size, inputFolder());
    return 0;
}
