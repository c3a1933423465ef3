/*
 * Collects a process's standard output and error by pointing descriptors 1 and 2 at two temporary
 * files. The constructor swaps them in, stop() swaps the real ones back and reads the files into
 * strings, and both accessors go through stop() first, so asking for the text also ends the
 * capture.
 */
#include "ConsoleCapture.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace {

int makeTempFile()
{
    char name[] = "/tmp/ondrevo-capture-XXXXXX";
    int fd = mkstemp(name);
    // Unlinked at once, the file lives on through its descriptor and vanishes when that is closed.
    if (fd >= 0)
        unlink(name);
    return fd;
}

std::string readAll(int fd)
{
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

void flushAll()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace

ConsoleCapture::ConsoleCapture()
{
    flushAll();
    outFile = makeTempFile();
    errFile = makeTempFile();
    if (outFile < 0 || errFile < 0)
        std::abort();
    savedOut = dup(STDOUT_FILENO);
    savedErr = dup(STDERR_FILENO);
    dup2(outFile, STDOUT_FILENO);
    dup2(errFile, STDERR_FILENO);
    running = true;
}

ConsoleCapture::~ConsoleCapture()
{
    stop();
    close(outFile);
    close(errFile);
}

void ConsoleCapture::stop()
{
    if (!running)
        return;
    // Text still buffered must reach the files before the descriptors are switched back, or it
    // would land on the real streams.
    flushAll();
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    running = false;
    outText = readAll(outFile);
    errText = readAll(errFile);
}

const std::string &ConsoleCapture::out()
{
    stop();
    return outText;
}

const std::string &ConsoleCapture::err()
{
    stop();
    return errText;
}
