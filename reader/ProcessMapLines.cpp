/*
 * Fetches map lines from a reader process, one request and one answer per load. load() takes the
 * lock and clears the result; request() starts the process if none runs, sends kind and detail,
 * and checks the answer before its arrays become lines. installedDetails() needs neither the
 * process nor the lock.
 */
#include "reader/ProcessMapLines.h"

#include "formats/gshhg/GshhgFiles.h"
#include "reader/ProcessReader.h"

ProcessMapLines::ProcessMapLines(int timeLimitMs, const std::string &program)
    : timeLimitMs(timeLimitMs > 0 ? timeLimitMs : ProcessReader::defaultTimeLimitMs()),
      program(program.empty() ? ReaderProcess::besideUs(ProcessReader::programName()) : program)
{
}

unsigned ProcessMapLines::installedDetails(Kind kind) const
{
    return GshhgFiles().installedDetails(kind);
}

bool ProcessMapLines::load(Kind kind, Detail detail, MapLines &lines, std::string &error) const
{
    std::lock_guard<std::mutex> lock(serving);
    lines = MapLines();
    if (request(kind, detail, lines, error))
        return true;
    // The failure may have come as late as fromArrays(), so the result is emptied again.
    lines = MapLines();
    return false;
}

bool ProcessMapLines::request(Kind kind, Detail detail, MapLines &lines, std::string &error) const
{
    if (!process.isRunning() && !process.start(program, error))
        return false;
    ReaderMessage ask(ReaderMessage::MapLines);
    ask.putInt(int(kind));
    ask.putInt(int(detail));
    ReaderMessage answer;
    if (!process.send(ask, error) || !process.receive(answer, timeLimitMs, error))
        return false;
    std::int64_t read = 0;
    std::int64_t binMinutes = 0;
    std::vector<int> binLines;
    std::vector<int> linePoints;
    std::vector<int> levels;
    std::vector<float> points;
    if (answer.kind() != ReaderMessage::MapLinesRead || !answer.getInt(read) || !answer.getText(error))
        return process.rejectAnswer(error);
    // A well-formed answer that reports a failed read: its text is already in error, and the
    // process is not ended for it.
    if (read == 0)
        return false;
    // The bin size comes in whole minutes and is divided by 60, so 90 gives 1.5.
    if (!answer.getInt(binMinutes) || !answer.getInts(binLines) || !answer.getInts(linePoints)
        || !answer.getInts(levels) || !answer.getFloats(points)
        || !lines.fromArrays(binMinutes / 60.0, std::move(binLines), std::move(linePoints), std::move(levels),
                             std::move(points)))
        return process.rejectAnswer(error);
    return true;
}
