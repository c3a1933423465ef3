// Huge pages for the large aligned blocks the libraries allocate.
//
// The software OpenGL keeps each texture in one posix_memalign block and
// clears it as soon as it is made. Where a fresh 4 KiB page costs about ten
// microseconds to fault in (this kind of virtual machine), the 256 MiB
// texture of an 8192 x 8192 field spent a second in those faults, twice per
// open; in 2 MiB pages the same clear takes a fraction of that. The
// program's own arrays ask for huge pages where they are made
// (resizeLargeArray); the libraries' blocks are reached only here.
//
// Only the program's executables link this file: it stands in for the C
// library's posix_memalign for every library in the process, passes each
// call on to it unchanged, and adds the advice to blocks of 32 MiB or more
// before their caller writes to them, then faults their pages in on several
// threads (the clear that follows runs on one).
#include "dataset/LargeArrays.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include <dlfcn.h>

namespace {

using PosixMemalign = int (*)(void **, std::size_t, std::size_t);

std::atomic<PosixMemalign> libraryPosixMemalign{nullptr};

const std::size_t adviseFromBytes = std::size_t(32) << 20;

} // namespace

extern "C" int posix_memalign(void **memory, std::size_t alignment, std::size_t size)
{
    PosixMemalign allocate = libraryPosixMemalign.load(std::memory_order_acquire);
    if (allocate == nullptr) {
        // The next definition: the C library's, or a sanitizer's in front of it.
        allocate = reinterpret_cast<PosixMemalign>(dlsym(RTLD_NEXT, "posix_memalign"));
        if (allocate == nullptr)
            return ENOMEM;
        libraryPosixMemalign.store(allocate, std::memory_order_release);
    }
    const int result = allocate(memory, alignment, size);
    if (result == 0 && size >= adviseFromBytes) {
        adviseHugePages(*memory, size);
        touchPagesInParallel(*memory, size);
    }
    return result;
}
