#pragma once

#include "reader/ReaderMessage.h"

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A helper program that does a library's work in a process of its own, so
// that a crash or a hang in the library cannot take the window with it. The
// program talks through one socket (its file descriptor 3) in ReaderMessage
// frames, and hands bulk values over in a shared memory file (its file
// descriptor 4), which it grows as it needs: one copy, where a socket would
// pass them in a hundred small pieces, each a switch between the processes.
// Its standard output goes to our standard error, so that nothing the
// library prints mixes with the program's results.
//
// Every way the program can fail (it crashed, it ended, it did not answer in
// time, it is missing) ends it, reaps it and comes back as a reason a person
// can read ("the reader process crashed (signal 11, segmentation fault)").
// The program also ends when its socket closes, so it never outlives us.
// Not thread-safe: its owner serialises the calls.
//
// Where spares are kept (setSparesKept), start takes over a program started
// ahead of need, which has loaded its libraries by then, and starts the next
// spare at once. A spare serves only a start of the same program under the
// same environment as when it was started (faults and limits set later hold).
class ReaderProcess
{
public:
    ReaderProcess() = default;
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess &) = delete;
    ReaderProcess &operator=(const ReaderProcess &) = delete;

    // Starts program; false with the reason when it cannot be started.
    bool start(const std::string &program, std::string &error);
    // Ends the program (if it runs) and reaps it.
    void stop();
    bool isRunning() const { return pid > 0; }

    // Each false with the reason, the program ended, when it failed.
    bool send(const ReaderMessage &message, std::string &error);
    // The next message, which must come within timeoutMs. While it waits,
    // stillWanted (when given) is asked every few milliseconds; when it says
    // no, the program is ended at once and receive returns false.
    bool receive(ReaderMessage &message, int timeoutMs, std::string &error,
                 const std::function<bool()> &stillWanted = std::function<bool()>());
    // Maps the first count floats of the shared memory file, once for all the
    // sharedFloats calls that follow within them (only as much as asked: the
    // file may be larger than this answer needs).
    bool mapShared(std::size_t count, std::string &error);
    // count floats from the shared memory file, starting at float offset.
    bool sharedFloats(std::size_t offset, std::size_t count, std::vector<float> &values, std::string &error);
    // Ends the program after it answered what it should not; false with the reason.
    bool rejectAnswer(std::string &error);

    // Off by default; turning it off ends the spare.
    static void setSparesKept(bool kept);
    // The shared memory the next program will probably need (what the last
    // one did): programs started from now on are told, and make it ready
    // while they wait. 0, the start, tells nothing.
    static void expectSharedBytes(std::size_t bytes);
    // Starts a spare of program unless one is ready (nothing when spares are
    // not kept or it cannot be started: start then says why).
    static void prepareSpare(const std::string &program);

    // The program's socket and shared memory file descriptors.
    static constexpr int programSocket = 3;
    static constexpr int programSharedMemory = 4;
    // The argument that carries expectSharedBytes, followed by the count,
    // which is never more than largestPreparedBytes: a spare holds what it
    // prepared as long as it lives, whatever the file it gets, so only as
    // much as a map of a few channels needs.
    static constexpr const char *expectedBytesArgument = "--expect-bytes";
    static constexpr std::size_t largestPreparedBytes = std::size_t(32) << 20;

    // The program beside the running one (the folder of /proc/self/exe), or
    // in the build tree's program folder ../bin when we are a test or a fuzz
    // target; the first of them when neither has it.
    static std::string besideUs(const std::string &name);

private:
    // Ends the program after transfer failed and says why.
    std::string failed(ReaderMessage::Transfer transfer, int timeoutMs);
    // How the reaped program ended.
    static std::string describeEnd(int status);

    void unmap();
    bool launch(const std::string &program, std::string &error);
    // Takes the spare of program over; false when there is none fit for it.
    bool takeSpare(const std::string &program);

    pid_t pid = -1;
    int socket = -1;
    int sharedMemory = -1;
    void *mapped = nullptr;         // the shared memory file, read-only
    std::size_t mappedBytes = 0;
};
