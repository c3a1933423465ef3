/*
 * Serves a dataset's description and values from a file that another process reads. open() has
 * startAndOpen() fill an Answers, which becomes opened once the grid accepts its axes; names,
 * labels and units are then answered from opened without asking the process. Reads go through
 * readChannels(), which checks the timestep and takes the lock, to readThroughProcess(), which
 * replaces a process that is gone and copies the values out of shared memory. The lock guards the
 * process and the failures map, so code holding it must not call unreadableTimestepLine(), which
 * takes it too.
 */
#include "reader/ProcessReader.h"

#include "dataset/GridGeometry.h"
#include "dataset/LoadProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

// The initialisers read the parameters, which hide the members of the same names; a limit of 0 or
// below becomes the default.
ProcessReader::ProcessReader(FormatRegistry::Format format, const std::string &path, const DatasetOptions &options,
                             int timeLimitMs, const std::string &program)
    : format(format),
      path(path),
      options(options),
      timeLimitMs(timeLimitMs > 0 ? timeLimitMs : defaultTimeLimitMs()),
      program(program.empty() ? ReaderProcess::besideUs(programName()) : program)
{
}

ProcessReader::~ProcessReader() = default;

void ProcessReader::keepSpareReaders()
{
    ReaderProcess::setSparesKept(true);
    ReaderProcess::prepareSpare(ReaderProcess::besideUs(programName()));
}

int ProcessReader::defaultTimeLimitMs()
{
    if (const char *text = std::getenv("ONDREVO_READER_TIMEOUT")) {
        char *end = nullptr;
        const double seconds = std::strtod(text, &end);
        // Only the leading number counts, so "2.5s" gives 2500 ms. Text without a number, zero,
        // negative or non-finite values and a day or more fall back to 20000. Rounding up turns a
        // tiny value such as 0.0001 into 1 ms, not 0.
        if (end != text && std::isfinite(seconds) && seconds > 0.0 && seconds < 86400.0)
            return static_cast<int>(std::ceil(seconds * 1000.0));
    }
    return 20000;
}

namespace {

// Asked while an answer is awaited: an open cancelled meanwhile ends the
// wait, and the reader process, at once.
bool openStillWanted()
{
    return LoadProgress::stillWanted();
}

// After a failed wait: when the open was cancelled, that is what ends it.
void endIfCancelled()
{
    // Throwing keeps a cancel apart from a failure: readChannels() is left before it can note the
    // timestep in failures.
    if (!LoadProgress::stillWanted())
        throw LoadCancelled();
}

} // namespace

bool ProcessReader::startAndOpen(bool echo, Answers &answers, std::string &error) const
{
    if (!process.start(program, error))
        return false;
    // The fields are told apart by their order alone, here and in the answer, so a change of order
    // must be made in the answering program too.
    ReaderMessage request(ReaderMessage::Open);
    request.putText(path);
    request.putInt(format);
    request.putText(options.velocityU);
    request.putText(options.velocityV);
    request.putInt(options.level);
    request.putInt(options.noVelocity ? 1 : 0);
    if (!process.send(request, error))
        return false;
    ReaderMessage answer;
    // Any number of console messages may precede the real answer. Each receive() is given the full
    // time limit, so an open that keeps reporting may take longer in total.
    for (;;) {
        if (!process.receive(answer, timeLimitMs, error, openStillWanted)) {
            endIfCancelled();
            return false;
        }
        if (answer.kind() != ReaderMessage::Console)
            break;
        int stream = 0;
        std::string text;
        if (echo && answer.getInt(stream) && answer.getText(text)) {
            std::ostream &console = stream == 0 ? std::cout : std::cerr;
            console << text;
            console.flush();
        }
    }
    std::int64_t accepted = 0;
    std::int64_t geographic = 0;
    // For a refused file nothing is read after the candidates, and the call still returns true, so
    // callers must look at answers.accepted as well.
    bool complete = answer.kind() == ReaderMessage::Opened && answer.getInt(accepted)
                 && answer.getTexts(answers.candidates);
    answers.accepted = accepted != 0;
    if (complete && answers.accepted) {
        // The channel count sets the length of the loop below, so its range is checked first. From
        // here on complete short-circuits: after the first missing field nothing more is taken
        // from the answer.
        complete = answer.getFloats(answers.columns) && answer.getFloats(answers.rows)
                && answer.getInt(answers.channels) && answer.getInt(answers.timesteps) && answers.channels >= 0
                && answers.channels <= 1000000;
        for (int k = 0; complete && k < answers.channels; ++k) {
            answers.names.emplace_back();
            answers.units.emplace_back();
            complete = answer.getText(answers.names.back()) && answer.getText(answers.units.back());
        }
        complete = complete && answer.getTexts(answers.labels) && answer.getInt(geographic)
                && answer.getInt(answers.levels) && answer.getInt(answers.level) && answer.getTexts(answers.levelLabels);
        answers.geographic = geographic != 0;
        std::int64_t velocity = 0;
        std::int64_t choosable = 0;
        std::vector<std::string> pairU;
        std::vector<std::string> pairV;
        complete = complete && answer.getInt(velocity) && answer.getInt(choosable) && answer.getTexts(pairU)
                && answer.getTexts(pairV) && pairU.size() == pairV.size();
        answers.velocity = velocity != 0;
        answers.velocityChoosable = choosable != 0;
        for (std::size_t k = 0; complete && k < pairU.size(); ++k)
            answers.pairs.emplace_back(pairU[k], pairV[k]);
        std::int64_t northUp = 0;
        complete = complete && answer.getInt(northUp) && answer.getFloats(answers.longitudes)
                && answer.getFloats(answers.latitudes);
        answers.northUp = northUp != 0;
        // Positions come for every node or not at all: 4 columns and 3 rows need 12 longitudes and
        // 12 latitudes, or none of either.
        const std::size_t nodes = answers.columns.size() * answers.rows.size();
        complete = complete && answers.longitudes.size() == answers.latitudes.size()
                && (answers.longitudes.empty() || answers.longitudes.size() == nodes);
    }
    return complete || process.rejectAnswer(error);
}

bool ProcessReader::nodeLongitudesLatitudes(std::vector<float> &longitudes, std::vector<float> &latitudes) const
{
    // Without positions the caller's vectors keep what they held.
    if (opened.longitudes.empty())
        return false;
    longitudes = opened.longitudes;
    latitudes = opened.latitudes;
    return true;
}

std::string ProcessReader::errorPrefix() const
{
    return "+ Error reading " + FormatRegistry::title(format) + " file:";
}

bool ProcessReader::refuse(const std::string &reason) const
{
    std::cerr << errorPrefix() << path << ": " << reason << std::endl << std::endl;
    return false;
}

bool ProcessReader::open(GridGeometry &grid)
{
    std::lock_guard<std::mutex> lock(serving);
    Answers answers;
    std::string error;
    if (!startAndOpen(true, answers, error)) {
        process.stop();
        // The line comes on a line of its own, after what the reader wrote.
        return refuse(error + ".");
    }
    // Kept before the refusal is looked at, so velocityPairCandidates() has them for a refused
    // file too.
    opened.candidates = answers.candidates;
    if (!answers.accepted) {
        process.stop();
        return false;
    }
    // The axes are tried before opened is replaced, so a grid refused here adds nothing but the
    // candidates to it.
    if (!grid.setAxes(answers.columns, answers.rows)) {
        refuse("the grid of " + std::to_string(answers.columns.size()) + " x " + std::to_string(answers.rows.size())
               + " nodes is too large.");
        process.stop();
        return false;
    }
    opened = std::move(answers);
    // The report ends as every format's does.
    std::cout << "Timesteps: " << opened.timesteps << std::endl;
    return true;
}

std::string ProcessReader::channelName(int channel) const
{
    return channel >= 0 && channel < channelCount() ? opened.names[static_cast<std::size_t>(channel)] : std::string();
}

std::string ProcessReader::channelUnits(int channel) const
{
    // units grows together with names in startAndOpen(), so the check against the number of names
    // holds for it too.
    return channel >= 0 && channel < channelCount() ? opened.units[static_cast<std::size_t>(channel)] : std::string();
}

std::string ProcessReader::timestepLabel(int timestep) const
{
    // Checked against the labels themselves, since startAndOpen() does not require one label per
    // timestep.
    return timestep >= 0 && static_cast<std::size_t>(timestep) < opened.labels.size()
        ? opened.labels[static_cast<std::size_t>(timestep)] : std::string();
}

std::string ProcessReader::levelLabel(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < opened.levelLabels.size()
        ? opened.levelLabels[static_cast<std::size_t>(index)] : std::string();
}

std::string ProcessReader::timestepName(int timestep) const
{
    return path + " (timestep " + std::to_string(timestep) + ")";
}

std::string ProcessReader::unreadableTimestepLine(int timestep) const
{
    std::string line = errorPrefix() + timestepName(timestep);
    std::lock_guard<std::mutex> lock(serving);
    const auto failure = failures.find(timestep);
    if (failure != failures.end())
        line += ": " + failure->second + ".";
    return line;
}

bool ProcessReader::readTimestep(int timestep, std::vector<std::vector<float>> &channels) const
{
    // Without channels the list stays empty, which readChannels() refuses.
    std::vector<int> all;
    for (int k = 0; k < channelCount(); ++k)
        all.push_back(k);
    return readChannels(timestep, all, channels);
}

bool ProcessReader::readFirstChannels(const std::vector<int> &wanted, std::vector<std::vector<float>> &channels)
{
    if (readChannels(0, wanted, channels))
        return true;
    // readChannels() has released the lock by now; unreadableTimestepLine() could not take it
    // otherwise.
    std::cerr << unreadableTimestepLine(0) << std::endl << std::endl;
    return false;
}

bool ProcessReader::readChannels(int timestep, const std::vector<int> &wanted,
                                 std::vector<std::vector<float>> &channels) const
{
    // Until an open succeeds the timestep count is 0, so every timestep is refused here.
    if (timestep < 0 || timestep >= opened.timesteps || opened.names.empty() || wanted.empty()) {
        channels.clear();
        return false;
    }
    std::lock_guard<std::mutex> lock(serving);
    // Refused without asking the process, so a timestep that hangs it costs the time limit only
    // once.
    if (failures.count(timestep)) {
        channels.clear();
        return false;
    }
    std::string error;
    if (readThroughProcess(timestep, wanted, channels, error))
        return true;
    channels.clear();
    // An empty error means the process itself answered that the timestep is unreadable. That is
    // not noted, so a later call asks again.
    if (!error.empty())
        failures[timestep] = error;
    return false;
}

bool ProcessReader::readThroughProcess(int timestep, const std::vector<int> &wanted,
                                       std::vector<std::vector<float>> &channels, std::string &error) const
{
    if (!process.isRunning()) {
        Answers answers;
        if (!startAndOpen(false, answers, error))
            return false;
        // The file must still be the one the dataset was made of.
        if (!answers.accepted || answers.channels != channelCount() || answers.timesteps != opened.timesteps
            || answers.columns.size() * answers.rows.size() != nodes()) {
            process.stop();
            error = "the file changed since it was opened";
            return false;
        }
    }
    ReaderMessage request(ReaderMessage::Read);
    request.putInt(timestep);
    request.putInt(static_cast<std::int64_t>(wanted.size()));
    for (int channel : wanted)
        request.putInt(channel);
    ReaderMessage answer;
    if (!process.send(request, error))
        return false;
    if (!process.receive(answer, timeLimitMs, error, openStillWanted)) {
        endIfCancelled();
        return false;
    }
    if (answer.kind() == ReaderMessage::Unreadable)
        return false;
    // The answer holds a length for every channel, not just those wanted, so channels keep their
    // indices in the result.
    int count = 0;
    if (answer.kind() != ReaderMessage::Values || !answer.getInt(count) || count != channelCount())
        return process.rejectAnswer(error);
    // The wanted arrays lie one after another in shared memory. With 12 nodes and channels 0 and 2
    // wanted of 3, the lengths are 12, 0 and 12 and the total is 24 floats; channel 0 is copied
    // from offset 0, channel 2 from offset 12.
    std::vector<std::size_t> lengths;
    std::size_t total = 0;
    for (int k = 0; k < count; ++k) {
        std::int64_t length = 0;
        const bool isWanted = std::find(wanted.begin(), wanted.end(), k) != wanted.end();
        // The channels wanted come whole, the others not at all.
        if (!answer.getInt(length) || length < 0 || static_cast<std::uint64_t>(length) > nodes()
            || (isWanted && static_cast<std::size_t>(length) != nodes()))
            return process.rejectAnswer(error);
        lengths.push_back(static_cast<std::size_t>(length));
        total += lengths.back();
    }
    // Each length was checked against nodes() first, so at most count times nodes() floats are
    // asked for.
    if (!process.mapShared(total, error))
        return false;
    channels.resize(static_cast<std::size_t>(count));
    std::size_t offset = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        if (lengths[k] == 0) {
            // Not read: an array left from another timestep goes.
            std::vector<float>().swap(channels[k]);
            continue;
        }
        // A failure here can leave some channels filled already; readChannels() clears them.
        if (!process.sharedFloats(offset, lengths[k], channels[k], error))
            return false;
        offset += lengths[k];
    }
    // The offset has reached the total by now: 24 floats of 4 bytes make 96.
    ReaderProcess::expectSharedBytes(offset * sizeof(float));
    return true;
}
