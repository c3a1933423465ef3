#pragma once

#include "dataset/MapLineSource.h"
#include "reader/ReaderProcess.h"

#include <mutex>
#include <string>

// Coastlines and borders read by the reader process (ondrevo_reader beside
// the program), so that the netCDF library's work on the GSHHG files runs
// apart from the window as every library read does. Which details are
// installed is told by the files being there (GshhgFiles), without a read.
// The process starts with the first load and stays for the next; one that
// crashes or does not answer within the time limit is ended, the load fails
// with what happened, and the next load starts another.
class ProcessMapLines : public MapLineSource
{
public:
    // timeLimitMs: longest wait for an answer, 0 for ProcessReader's default;
    // program: the reader program, empty for the one beside us.
    explicit ProcessMapLines(int timeLimitMs = 0, const std::string &program = std::string());

    unsigned installedDetails(Kind kind) const override;
    bool load(Kind kind, Detail detail, MapLines &lines, std::string &error) const override;

private:
    bool request(Kind kind, Detail detail, MapLines &lines, std::string &error) const;

    int timeLimitMs;
    std::string program;
    mutable std::mutex serving;         // one request at a time
    mutable ReaderProcess process;
};
