#pragma once

#include "formats/LibraryReader.h"
#include "reader/ReaderMessage.h"

#include <memory>
#include <vector>

// The reader process's side of ProcessReader: answers the window's
// requests on a socket with a reader of its own, of the format the window
// names (FormatRegistry). Whatever the reader
// writes to the console while opening goes back line by line (Console
// messages), then the answers of open() (Opened); each Read request gets the
// timestep's channels, read straight into the shared memory file one after
// another (grown as needed, never shrunk), and their lengths in a Values
// message, or Unreadable. A MapLines request, before or after an open, gets
// the coastlines or borders of a detail (GshhgFiles) in a MapLinesRead.
//
// Opened holds: accepted; the velocity pair candidates; and when accepted the
// column and row coordinates, the channel count, the declared timestep
// count, each channel's name and units, each timestep's label, whether the
// grid is geographic, the level count, the level shown and each level's
// label, whether there is a velocity, whether it can be chosen, the
// velocity pairs found (their u names, then their v names), whether it is
// shown north up, and the longitudes and latitudes of its nodes (none unless
// it is in projection coordinates). A Read names the channels wanted: only
// those are read, and the others' lengths are 0.
class ReaderServer
{
public:
    ReaderServer(int socket, int sharedMemory);
    ~ReaderServer();

    // Serves until the socket closes. The exit status of the program.
    int run();
    // Makes bytes of the shared memory file ready at idle priority, in the
    // background: the first read then writes into pages that exist.
    void prepareSharedMemory(std::size_t bytes);

private:
    bool open(ReaderMessage &request);
    bool read(ReaderMessage &request);
    // Coastlines or borders of one detail, read from the GSHHG files.
    bool mapLines(ReaderMessage &request);
    // Maps at least bytes of the shared memory file, growing it as needed.
    bool mapAtLeast(std::size_t bytes);

    int socket;
    int sharedMemory;
    void *mapped = nullptr;         // the shared memory file, writable
    std::size_t mappedBytes = 0;
    std::unique_ptr<LibraryReader> reader;
};
