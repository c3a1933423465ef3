#include "reader/ReaderProcess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <locale>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Longest a message may be (the timestep labels of a long series).
const std::uint64_t largestMessageBytes = 0x10000000ull;

// Signal names, the same in every locale (strsignal follows LC_MESSAGES).
std::string signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "segmentation fault";
    case SIGABRT: return "aborted";
    case SIGBUS: return "bus error";
    case SIGFPE: return "floating-point exception";
    case SIGILL: return "illegal instruction";
    case SIGKILL: return "killed";
    case SIGTERM: return "terminated";
    default: return std::string();
    }
}

std::string seconds(int milliseconds)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << milliseconds / 1000.0;
    return out.str();
}

} // namespace

ReaderProcess::~ReaderProcess()
{
    stop();
}

std::string ReaderProcess::besideUs(const std::string &name)
{
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = ".";
    if (length > 0) {
        const std::string path(self, static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }
    const std::string beside = folder + "/" + name;
    if (::access(beside.c_str(), X_OK) == 0)
        return beside;
    const std::string inBin = folder + "/../bin/" + name;
    if (::access(inBin.c_str(), X_OK) == 0)
        return inBin;
    return beside;
}

namespace {

struct Spare
{
    std::mutex mutex;
    bool kept = false;
    std::unique_ptr<ReaderProcess> process;
    std::string program;
    std::string environment;
};

Spare &spare()
{
    static Spare instance;
    return instance;
}

std::atomic<std::size_t> expectedBytes{0};

// What the program inherits besides its path.
std::string environmentNow()
{
    std::string all;
    for (char **variable = environ; variable && *variable; ++variable) {
        all += *variable;
        all += '\0';
    }
    return all;
}

} // namespace

void ReaderProcess::setSparesKept(bool kept)
{
    std::unique_ptr<ReaderProcess> ended;
    {
        std::lock_guard<std::mutex> lock(spare().mutex);
        spare().kept = kept;
        if (!kept)
            ended = std::move(spare().process);
    }
}

void ReaderProcess::expectSharedBytes(std::size_t bytes)
{
    expectedBytes = std::min(bytes, largestPreparedBytes);
}

void ReaderProcess::prepareSpare(const std::string &program)
{
    std::lock_guard<std::mutex> lock(spare().mutex);
    Spare &slot = spare();
    const std::string environment = environmentNow();
    if (!slot.kept)
        return;
    if (slot.process && slot.process->isRunning() && slot.program == program && slot.environment == environment)
        return;
    slot.process.reset(new ReaderProcess);
    std::string error;
    if (!slot.process->launch(program, error)) {
        slot.process.reset();
        return;
    }
    slot.program = program;
    slot.environment = environment;
}

bool ReaderProcess::takeSpare(const std::string &program)
{
    std::unique_ptr<ReaderProcess> taken;
    {
        std::lock_guard<std::mutex> lock(spare().mutex);
        Spare &slot = spare();
        if (!slot.process)
            return false;
        taken = std::move(slot.process);
        if (slot.program != program || slot.environment != environmentNow())
            return false;
    }
    // A spare that ended meanwhile (killed from outside) is reaped, not used.
    int status = 0;
    if (::waitpid(taken->pid, &status, WNOHANG) != 0) {
        taken->pid = -1;
        return false;
    }
    std::swap(pid, taken->pid);
    std::swap(socket, taken->socket);
    std::swap(sharedMemory, taken->sharedMemory);
    return true;
}

bool ReaderProcess::start(const std::string &program, std::string &error)
{
    stop();
    const bool ready = takeSpare(program) || launch(program, error);
    if (ready)
        prepareSpare(program);
    return ready;
}

bool ReaderProcess::launch(const std::string &program, std::string &error)
{
    if (::access(program.c_str(), X_OK) != 0) {
        error = "the reader program " + program + " is missing or cannot be run";
        return false;
    }
    // Asked before the descriptors below are made, which may take the
    // number 2 of a host that closed its standard error.
    const bool errorsShown = ::fcntl(2, F_GETFD) >= 0;
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = "no socket for the reader process (error " + std::to_string(errno) + ")";
        return false;
    }
    // Sealed against shrinking: the mapping never reaches past the file's end.
    const int memory = ::memfd_create("ondrevo-reader-values", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0 || ::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK) != 0) {
        if (memory >= 0)
            ::close(memory);
        ::close(ends[0]);
        ::close(ends[1]);
        error = "no shared memory for the reader process (error " + std::to_string(errno) + ")";
        return false;
    }
    // Close-on-exec copies above the program's own descriptors, so that the
    // child can put them in place whatever numbers ours have (a host that
    // closed its standard streams, as a fuzzer does, hands out 0, 1 or 2).
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int quiet = nothing >= 0 ? ::fcntl(nothing, F_DUPFD_CLOEXEC, programSharedMemory + 1) : -1;
    const int talk = ::fcntl(ends[1], F_DUPFD_CLOEXEC, programSharedMemory + 1);
    const int values = ::fcntl(memory, F_DUPFD_CLOEXEC, programSharedMemory + 1);
    // The program's standard output goes to our standard error, or nowhere
    // when we have none: never into the socket or the shared memory.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet >= 0) {
        posix_spawn_file_actions_adddup2(&actions, quiet, 0);
        if (!errorsShown)
            posix_spawn_file_actions_adddup2(&actions, quiet, 2);
    }
    if (errorsShown || quiet >= 0)
        posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawn_file_actions_adddup2(&actions, talk, programSocket);
    posix_spawn_file_actions_adddup2(&actions, values, programSharedMemory);
    // Descriptors the window holds (files, its other readers) stay with it.
    posix_spawn_file_actions_addclosefrom_np(&actions, programSharedMemory + 1);
    std::vector<char> path(program.begin(), program.end());
    path.push_back('\0');
    std::string expectedFlag(expectedBytesArgument);
    std::string expected = std::to_string(expectedBytes.load());
    std::vector<char *> arguments = {path.data()};
    if (expected != "0")
        arguments.insert(arguments.end(), {&expectedFlag[0], &expected[0]});
    arguments.push_back(nullptr);
    // Spawned, not forked: a fork of the window copies its page tables and
    // leaves every page it writes afterwards to fault once more, which made
    // showing a map after its read take several times as long.
    pid_t child = -1;
    const bool prepared = talk >= 0 && values >= 0;
    // posix_spawn reports a program the system cannot run itself, where a
    // forked child could only end with status 127.
    const int spawnError = !prepared ? errno
                                     : ::posix_spawn(&child, path.data(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (const int descriptor : {nothing, quiet, talk, values, ends[1]}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    sharedMemory = memory;
    if (spawnError != 0) {
        ::close(ends[0]);
        ::close(sharedMemory);
        sharedMemory = -1;
        error = (prepared ? "the reader program could not be run (error " : "the reader process cannot be started (error ")
              + std::to_string(spawnError) + ")";
        return false;
    }
    pid = child;
    socket = ends[0];
    return true;
}

void ReaderProcess::unmap()
{
    if (mapped)
        ::munmap(mapped, mappedBytes);
    mapped = nullptr;
    mappedBytes = 0;
}

void ReaderProcess::stop()
{
    unmap();
    if (sharedMemory >= 0) {
        ::close(sharedMemory);
        sharedMemory = -1;
    }
    if (socket >= 0) {
        ::close(socket);
        socket = -1;
    }
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }
}

bool ReaderProcess::send(const ReaderMessage &message, std::string &error)
{
    if (!isRunning()) {
        error = "the reader process is not running";
        return false;
    }
    if (message.write(socket))
        return true;
    error = failed(ReaderMessage::Transfer::Ended, 0);
    return false;
}

bool ReaderProcess::receive(ReaderMessage &message, int timeoutMs, std::string &error,
                            const std::function<bool()> &stillWanted)
{
    if (!isRunning()) {
        error = "the reader process is not running";
        return false;
    }
    int waitMs = timeoutMs;
    if (stillWanted) {
        // Waits in slices, so that an abandoned wait ends within one.
        const int sliceMs = 20;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (!stillWanted()) {
                stop();
                error = "the wait for the reader process was abandoned";
                return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                waitMs = 0;
                break;
            }
            pollfd waiting{socket, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left, sliceMs)));
            if (ready > 0 || (ready < 0 && errno != EINTR))
                break;
        }
    }
    const ReaderMessage::Transfer transfer = message.read(socket, waitMs, largestMessageBytes);
    if (transfer == ReaderMessage::Transfer::Done)
        return true;
    error = failed(transfer, timeoutMs);
    return false;
}

bool ReaderProcess::mapShared(std::size_t count, std::string &error)
{
    const std::size_t end = count * sizeof(float);
    if (end <= mappedBytes)
        return true;
    // The program grew the file since it was mapped.
    unmap();
    struct stat status {};
    if (sharedMemory < 0 || ::fstat(sharedMemory, &status) != 0 || status.st_size < 0
        || static_cast<std::size_t>(status.st_size) < end)
        return rejectAnswer(error);
    // Populated at once: the program wrote every page, and one fault per
    // page costs more than the copy.
    void *map = ::mmap(nullptr, end, PROT_READ, MAP_SHARED | MAP_POPULATE, sharedMemory, 0);
    if (map == MAP_FAILED) {
        stop();
        error = "the reader process's values cannot be mapped (error " + std::to_string(errno) + ")";
        return false;
    }
    mapped = map;
    mappedBytes = end;
    return true;
}

bool ReaderProcess::sharedFloats(std::size_t offset, std::size_t count, std::vector<float> &values,
                                 std::string &error)
{
    if (!mapShared(offset + count, error))
        return false;
    const float *first = static_cast<const float *>(mapped) + offset;
    values.assign(first, first + count);
    return true;
}

bool ReaderProcess::rejectAnswer(std::string &error)
{
    error = failed(ReaderMessage::Transfer::Failed, 0);
    return false;
}

std::string ReaderProcess::failed(ReaderMessage::Transfer transfer, int timeoutMs)
{
    if (transfer == ReaderMessage::Transfer::TimedOut) {
        stop();
        return "the reader process did not answer within " + seconds(timeoutMs) + " s and was stopped";
    }
    if (transfer == ReaderMessage::Transfer::Failed) {
        stop();
        return "the reader process sent what it should not and was stopped";
    }
    // The socket closed: the program is ending, or has ended. Give it a
    // moment to be reaped with its own status before it is made to end.
    ::close(socket);
    socket = -1;
    int status = 0;
    pid_t reaped = 0;
    for (int wait = 0; wait < 200 && reaped == 0; ++wait) {
        reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        else if (reaped < 0 && errno == EINTR)
            reaped = 0;
    }
    if (reaped < 0) {
        pid = -1;   // reaped elsewhere: its status is gone
        return "the reader process ended unexpectedly";
    }
    if (reaped != pid) {
        stop();
        return "the reader process closed its end without ending and was stopped";
    }
    pid = -1;
    return describeEnd(status);
}

std::string ReaderProcess::describeEnd(int status)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const std::string name = signalName(signal);
        return "the reader process crashed (signal " + std::to_string(signal) + (name.empty() ? "" : ", " + name) + ")";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "the reader program could not be run (status 127)";
    return "the reader process ended unexpectedly (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1)
         + ")";
}
