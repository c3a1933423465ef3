/*
 * Serves requests from a socket one at a time: it opens one dataset, reads its timesteps and loads
 * map lines. run passes each request to open, read or mapLines, which unpack it, do the work and
 * write the answer; when one returns false, the loop ends. Channel values go into a mapping of the
 * shared memory file, and only their lengths go through the socket. Console output is relayed as
 * messages of its own while a dataset's axes are opened. prepareSharedMemory may grow the same
 * file from another thread meanwhile, so growing it has to tolerate that.
 */
#include "reader/ReaderServer.h"

#include "formats/FormatRegistry.h"
#include "formats/gshhg/GshhgFiles.h"
#include "reader/ReaderMessage.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sends what a console stream is given to the window, a line at a time.
class ConsoleRelay : public std::streambuf
{
public:
    ConsoleRelay(int socket, int stream) : socket(socket), stream(stream) {}
    // Sends a last line that had no newline.
    ~ConsoleRelay() override { sync(); }

protected:
    // No buffer area is ever set, so each character written to the stream arrives here. An
    // end-of-file argument carries no character and is answered with success.
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        line.push_back(traits_type::to_char_type(c));
        if (c == '\n')
            send();
        return c;
    }
    // A flush sends an unfinished line as it stands. std::cerr flushes after each output by
    // default, so one line written in several steps may go out as several messages.
    int sync() override
    {
        send();
        return 0;
    }

private:
    void send()
    {
        if (line.empty())
            return;
        ReaderMessage message(ReaderMessage::Console);
        message.putInt(stream);
        message.putText(line);
        // Cleared whatever the write below returns, so no text is sent twice. A broken socket
        // shows when the request's own answer is written.
        line.clear();
        message.write(socket);
    }

    int socket;
    int stream;
    std::string line;
};

// Points std::cout and std::cerr at relays while it lives.
class RelayedConsole
{
public:
    explicit RelayedConsole(int socket)
        : out(socket, 0),
          err(socket, 1),
          savedOut(std::cout.rdbuf(&out)),
          savedErr(std::cerr.rdbuf(&err))
    {
    }
    // Flushes while the relays are still in place, then restores the old buffers before the
    // members are destroyed, so that neither stream is left pointing at a dead relay.
    ~RelayedConsole()
    {
        std::cout.flush();
        std::cerr.flush();
        std::cout.rdbuf(savedOut);
        std::cerr.rdbuf(savedErr);
    }

private:
    // The relays must stay declared before the saved pointers: members are initialised in this
    // order, and setting up savedOut and savedErr already hands the relays to the streams.
    ConsoleRelay out;
    ConsoleRelay err;
    std::streambuf *savedOut;
    std::streambuf *savedErr;
};

// Faults the tests ask for through ONDREVO_READER_FAULT, to stand in for the
// library crashing or hanging: "crash-open", "hang-open", "crash-timestep:K",
// "hang-timestep:K". Never set in normal use.
void injectFault(const std::string &where)
{
    // The whole value must match, so "crash-timestep:3" acts only on a read of timestep 3.
    // mapLines asks with "map-lines" in the same way.
    const char *fault = std::getenv("ONDREVO_READER_FAULT");
    if (!fault)
        return;
    const std::string wanted(fault);
    if (wanted == "crash-" + where) {
        // A plain SIGSEGV, also where a sanitizer would catch it.
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
    if (wanted == "hang-" + where) {
        // pause returns after a handled signal, hence the loop.
        for (;;)
            ::pause();
    }
}

} // namespace

ReaderServer::ReaderServer(int socket, int sharedMemory)
    : socket(socket),
      sharedMemory(sharedMemory)
{
}

// Only the mapping is released; both descriptors stay open.
ReaderServer::~ReaderServer()
{
    if (mapped)
        ::munmap(mapped, mappedBytes);
}

int ReaderServer::run()
{
    for (;;) {
        ReaderMessage request;
        // Waits without limit, since the window may ask nothing for a long time. A request may be
        // at most 1 MiB.
        if (request.read(socket, -1, 0x100000) != ReaderMessage::Transfer::Done)
            return 0;   // the window closed its end
        // Stays false for a second Open once a reader exists, for a Read before one does and for
        // an unknown kind, and each of these ends the program with 1. MapLines needs no open
        // dataset.
        bool answered = false;
        if (request.kind() == ReaderMessage::Open && !reader)
            answered = open(request);
        else if (request.kind() == ReaderMessage::Read && reader)
            answered = read(request);
        else if (request.kind() == ReaderMessage::MapLines)
            answered = mapLines(request);
        if (!answered)
            return 1;
    }
}

// Returns false for a malformed request, a format that yields no reader or a failed write. A
// dataset that is refused is still answered, with 0 and the velocity candidates, and the loop goes
// on.
bool ReaderServer::open(ReaderMessage &request)
{
    std::string path;
    int format = 0;
    DatasetOptions options;
    if (!request.getText(path) || !request.getInt(format) || !request.getText(options.velocityU) || !request.getText(options.velocityV)
        || !request.getInt(options.level))
        return false;
    int noVelocity = 0;
    if (!request.getInt(noVelocity))
        return false;
    options.noVelocity = noVelocity != 0;
    injectFault("open");
    reader = FormatRegistry::createLibraryReader(format, path, options);
    if (!reader)
        return false;
    std::vector<float> columns;
    std::vector<float> rows;
    bool accepted = false;
    {
        // The block ends the relay before the answer is built, so the console lines, a last
        // unfinished one included, reach the window ahead of Opened.
        RelayedConsole console(socket);
        accepted = reader->openAxes(columns, rows);
    }
    ReaderMessage answer(ReaderMessage::Opened);
    answer.putInt(accepted ? 1 : 0);
    answer.putTexts(reader->velocityPairCandidates());
    if (accepted) {
        // The order from here on is the message's format, so a change must be made at the
        // receiving end too.
        answer.putFloats(columns);
        answer.putFloats(rows);
        const int channels = reader->channelCount();
        // Sent ahead of the names because these are not a counted list: 2 channels are followed,
        // after the number of timesteps, by 4 texts, name and units in turn.
        answer.putInt(channels);
        answer.putInt(reader->declaredTimesteps());
        for (int k = 0; k < channels; ++k) {
            answer.putText(reader->channelName(k));
            answer.putText(reader->channelUnits(k));
        }
        std::vector<std::string> labels;
        for (int t = 0; t < reader->declaredTimesteps(); ++t)
            labels.push_back(reader->timestepLabel(t));
        answer.putTexts(labels);
        answer.putInt(reader->isGeographic() ? 1 : 0);
        answer.putInt(reader->levelCount());
        answer.putInt(reader->shownLevel());
        std::vector<std::string> levels;
        for (int k = 0; k < reader->levelCount(); ++k)
            levels.push_back(reader->levelLabel(k));
        answer.putTexts(levels);
        answer.putInt(reader->hasVelocity() ? 1 : 0);
        answer.putInt(reader->velocityChoosable() ? 1 : 0);
        std::vector<std::string> pairU;
        std::vector<std::string> pairV;
        // Split into two lists of equal length, where the same index in both makes up one pair.
        for (const auto &pair : reader->velocityPairs()) {
            pairU.push_back(pair.first);
            pairV.push_back(pair.second);
        }
        answer.putTexts(pairU);
        answer.putTexts(pairV);
        answer.putInt(reader->isNorthUp() ? 1 : 0);
        std::vector<float> longitudes;
        std::vector<float> latitudes;
        reader->nodeLongitudesLatitudes(longitudes, latitudes);
        answer.putFloats(longitudes);
        answer.putFloats(latitudes);
    }
    return answer.write(socket);
}

namespace {

// Grows the shared memory file to at least bytes; it is sealed against
// shrinking, and the preparation may have grown it further.
bool growTo(int sharedMemory, std::size_t bytes)
{
    struct stat status {};
    if (::fstat(sharedMemory, &status) != 0 || status.st_size < 0)
        return false;
    // The other thread may grow the file between the first fstat and ftruncate. ftruncate would
    // then shrink it, which the seal forbids, so its failure counts only if the file is still too
    // small.
    return static_cast<std::size_t>(status.st_size) >= bytes
        || ::ftruncate(sharedMemory, static_cast<off_t>(bytes)) == 0
        || (::fstat(sharedMemory, &status) == 0 && static_cast<std::size_t>(status.st_size) >= bytes);
}

} // namespace

void ReaderServer::prepareSharedMemory(std::size_t bytes)
{
    const int memory = sharedMemory;
    // The thread is detached and holds copies of the descriptor and the size, not this object, so
    // it may outlast the object.
    std::thread([memory, bytes] {
        // Only when nothing else wants the processor: the window may be
        // busy showing the dataset that started this program.
        sched_param lowest {};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
        if (!growTo(memory, bytes))
            return;
        // The pages stay in the file once made; the mapping was only the way to make them.
        void *map = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, memory, 0);
        if (map != MAP_FAILED)
            ::munmap(map, bytes);
    }).detach();
}

// Makes mapped cover at least bytes, and keeps a mapping that is already large enough. Replacing
// it invalidates pointers into the old one, so callers must work out theirs afterwards.
bool ReaderServer::mapAtLeast(std::size_t bytes)
{
    if (bytes <= mappedBytes)
        return true;
    if (mapped)
        ::munmap(mapped, mappedBytes);
    // Reset before the steps that can fail, so that the destructor does not unmap the old range
    // again.
    mapped = nullptr;
    mappedBytes = 0;
    // Must come before the mapping, because touching mapped pages past the file's end raises
    // SIGBUS.
    if (!growTo(sharedMemory, bytes))
        return false;
    // Populated at once: page by page, the faults of fresh pages cost more
    // than the read that fills them.
    void *map = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, sharedMemory, 0);
    if (map == MAP_FAILED)
        return false;
    mapped = map;
    mappedBytes = bytes;
    return true;
}

// Puts the wanted channels one after another at the start of the shared memory and answers with
// one length per channel. With 4 channels of 1000 nodes, a request for 2 and 0 maps 2 * 1000 * 4 =
// 8000 bytes, puts channel 0 at float 0 and channel 2 at float 1000, and answers 1000, 0, 1000, 0.
// The next read overwrites these values, so the window must copy them before it asks again.
bool ReaderServer::read(ReaderMessage &request)
{
    int timestep = 0;
    int wantedCount = 0;
    if (!request.getInt(timestep) || !request.getInt(wantedCount))
        return false;
    const std::size_t nodes = reader->nodeCount();
    const std::size_t count = static_cast<std::size_t>(reader->channelCount());
    if (wantedCount < 0 || static_cast<std::size_t>(wantedCount) > count)
        return false;
    // In increasing order, each once: the values lie in the shared memory in channel order.
    std::vector<bool> isWanted(count, false);
    for (int i = 0; i < wantedCount; ++i) {
        int channel = -1;
        if (!request.getInt(channel) || channel < 0 || static_cast<std::size_t>(channel) >= count)
            return false;
        isWanted[static_cast<std::size_t>(channel)] = true;
    }
    std::vector<int> wanted;
    for (std::size_t k = 0; k < count; ++k) {
        if (isWanted[k])
            wanted.push_back(static_cast<int>(k));
    }
    injectFault("timestep:" + std::to_string(timestep));
    // A request that would yield no values gets no answer and ends the program, as a failed
    // mapping does.
    if (nodes == 0 || wanted.empty() || !mapAtLeast(nodes * wanted.size() * sizeof(float)))
        return false;
    std::vector<float *> targets;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        targets.push_back(static_cast<float *>(mapped) + i * nodes);
    // A timestep that cannot be read is still an answered request, so the program stays ready for
    // the next one.
    if (!reader->readChannelsInto(timestep, wanted, targets.data()))
        return ReaderMessage(ReaderMessage::Unreadable).write(socket);
    ReaderMessage values(ReaderMessage::Values);
    values.putInt(static_cast<std::int64_t>(count));
    for (std::size_t k = 0; k < count; ++k)
        values.putInt(static_cast<std::int64_t>(isWanted[k] ? nodes : 0));
    // Written only after the floats are in place, so the message tells the window that it may read
    // them.
    return values.write(socket);
}

bool ReaderServer::mapLines(ReaderMessage &request)
{
    int kind = 0;
    int detail = 0;
    // Both numbers are checked before they are cast to the enums below.
    if (!request.getInt(kind) || !request.getInt(detail) || kind < 0 || kind > 1 || detail < 0
        || detail >= MapLineSource::detailCount)
        return false;
    injectFault("map-lines");
    MapLines lines;
    std::string error;
    const bool read = GshhgFiles().load(MapLineSource::Kind(kind), MapLineSource::Detail(detail), lines, error);
    ReaderMessage answer(ReaderMessage::MapLinesRead);
    // The flag tells the receiver whether arrays follow; the error text is sent in either case.
    answer.putInt(read ? 1 : 0);
    answer.putText(error);
    if (read) {
        // Goes out as minutes, rounded to the nearest whole number. The cast cuts off decimals, so
        // without the added 0.5 a product of 119.9999 would become 119 and not 120.
        double binDegrees = 0.0;
        std::vector<int> binLines;
        std::vector<int> linePoints;
        std::vector<int> levels;
        std::vector<float> points;
        lines.toArrays(binDegrees, binLines, linePoints, levels, points);
        // Bins are whole minutes of arc.
        answer.putInt(static_cast<std::int64_t>(binDegrees * 60.0 + 0.5));
        answer.putInts(binLines);
        answer.putInts(linePoints);
        answer.putInts(levels);
        answer.putFloats(points);
    }
    return answer.write(socket);
}
