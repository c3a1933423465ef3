// The reader process: the window starts it beside itself to do the work of
// the file-format libraries (ProcessReader), so that a damaged file that
// crashes or hangs a library ends this process, not the window.
#include "formats/FormatRegistry.h"
#include "reader/ReaderServer.h"
#include "reader/ReaderProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What the window handed over: the socket and the shared memory file.
const int socket = ReaderProcess::programSocket;
const int sharedMemory = ReaderProcess::programSharedMemory;
} // namespace

int main(int argc, char **argv)
{
    struct stat status {};
    struct stat memory {};
    if (::fstat(socket, &status) != 0 || !S_ISSOCK(status.st_mode) || ::fstat(sharedMemory, &memory) != 0) {
        std::cerr << "+ This program reads data files for ondrevo, which starts it; it is not run by hand."
                  << std::endl;
        return 2;
    }
    // Ends the process when the window's end of the socket closes, even
    // while the library hangs: the reader never outlives the window.
    std::thread([] {
        pollfd closed{socket, POLLRDHUP, 0};
        while (::poll(&closed, 1, -1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }).detach();
    // The libraries load their tables while the process waits for its file.
    std::thread(FormatRegistry::prepareLibraries).detach();
    ReaderServer server(socket, sharedMemory);
    if (argc == 3 && std::strcmp(argv[1], ReaderProcess::expectedBytesArgument) == 0) {
        char *end = nullptr;
        const unsigned long long bytes = std::strtoull(argv[2], &end, 10);
        if (end != argv[2] && *end == '\0' && bytes > 0 && bytes <= ReaderProcess::largestPreparedBytes)
            server.prepareSharedMemory(static_cast<std::size_t>(bytes));
    }
    return server.run();
}
