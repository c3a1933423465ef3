#pragma once

#include "dataset/DatasetOptions.h"
#include "dataset/DatasetReader.h"
#include "formats/FormatRegistry.h"
#include "reader/ReaderProcess.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

// A file of a library format (NetCDF, ...) read by its reader in a reader
// process of its own (ondrevo_reader beside the program, ReaderServer), so
// that a damaged file that crashes or hangs the library costs a "+ " line,
// not the window. The process opens the file once and stays while
// the dataset is open; open() replays its console lines and keeps its
// answers, and each timestep's channels come through shared memory.
//
// When the process crashes, ends or does not answer within the time limit,
// it is ended: at open() a "+ Error reading NetCDF file:" line (the format's title in place of NetCDF) says what
// happened, and a timestep read fails, its unreadableTimestepLine() saying
// what happened. The next read starts a new process (which opens the file
// again, quietly); a timestep that crashed or hung one is not asked again.
// An open cancelled (LoadProgress) while it waits for the process, for the
// file's description or timestep 0, ends the process at once and the open
// with LoadCancelled, whatever the time limit.
// Calls from several threads are served one at a time.
class ProcessReader : public DatasetReader
{
public:
    // timeLimitMs: longest wait for an answer, 0 for defaultTimeLimitMs();
    // program: the reader program, empty for the one beside us.
    ProcessReader(FormatRegistry::Format format, const std::string &path, const DatasetOptions &options,
                  int timeLimitMs = 0, const std::string &program = std::string());
    ~ProcessReader() override;

    // 20 s, or the seconds ONDREVO_READER_TIMEOUT gives (a slow network drive).
    static int defaultTimeLimitMs();
    static const char *programName() { return "ondrevo_reader"; }
    // From now on a reader program waits ready for the next open (the window
    // calls it at start: an open then skips the program's start-up).
    static void keepSpareReaders();

    bool open(GridGeometry &grid) override;
    int channelCount() const override { return static_cast<int>(opened.names.size()); }
    int declaredTimesteps() const override { return opened.timesteps; }
    std::string channelName(int channel) const override;
    std::string channelUnits(int channel) const override;
    bool readTimestep(int timestep, std::vector<std::vector<float>> &channels) const override;
    bool readChannels(int timestep, const std::vector<int> &wanted,
                      std::vector<std::vector<float>> &channels) const override;
    bool readFirstChannels(const std::vector<int> &wanted, std::vector<std::vector<float>> &channels) override;
    bool hasVelocity() const override { return opened.velocity; }
    bool velocityChoosable() const override { return opened.velocityChoosable; }
    std::vector<std::pair<std::string, std::string>> velocityPairs() const override { return opened.pairs; }
    std::string timestepName(int timestep) const override;
    std::string unreadableTimestepLine(int timestep) const override;
    std::string timestepLabel(int timestep) const override;
    bool isGeographic() const override { return opened.geographic; }
    bool isNorthUp() const override { return opened.northUp; }
    bool nodeLongitudesLatitudes(std::vector<float> &longitudes, std::vector<float> &latitudes) const override;
    int levelCount() const override { return opened.levels; }
    int shownLevel() const override { return opened.level; }
    std::string levelLabel(int index) const override;

    std::vector<std::string> velocityPairCandidates() const override { return opened.candidates; }

private:
    // What the process answered to Open.
    struct Answers
    {
        bool accepted = false;
        std::vector<std::string> candidates;
        std::vector<float> columns;
        std::vector<float> rows;
        int channels = 0;
        int timesteps = 0;
        std::vector<std::string> names;
        std::vector<std::string> units;
        std::vector<std::string> labels;
        bool geographic = false;
        int levels = 0;
        int level = 0;
        std::vector<std::string> levelLabels;
        bool velocity = true;
        bool velocityChoosable = false;
        std::vector<std::pair<std::string, std::string>> pairs;
        bool northUp = false;
        std::vector<float> longitudes;     // of every node, for a grid in projection coordinates
        std::vector<float> latitudes;
    };

    // Starts the process and has it open the file; console lines are written
    // when echo is set, dropped otherwise. False with the reason in error
    // when the process failed (a refusal of the file is not a failure).
    bool startAndOpen(bool echo, Answers &answers, std::string &error) const;
    bool readThroughProcess(int timestep, const std::vector<int> &wanted, std::vector<std::vector<float>> &channels,
                            std::string &error) const;
    std::size_t nodes() const { return opened.columns.size() * opened.rows.size(); }

    // "+ Error reading NetCDF file:" and the like.
    std::string errorPrefix() const;
    // The refusal line for the file, with the blank line after it; false.
    bool refuse(const std::string &reason) const;

    FormatRegistry::Format format;
    std::string path;
    DatasetOptions options;
    int timeLimitMs;
    std::string program;

    // The answers of the open that made the dataset; after a refused open
    // only the candidates.
    Answers opened;

    mutable std::mutex serving;                     // one request at a time
    mutable ReaderProcess process;
    mutable std::map<int, std::string> failures;    // timestep -> what the process did when reading it
};
