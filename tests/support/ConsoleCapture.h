#pragma once

#include <string>

// Captures what the code under test writes to standard output and standard
// error (C++ streams and printf alike) by redirecting file descriptors 1 and 2
// into temporary files for the lifetime of the object.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    // Restores the real streams and returns everything captured; idempotent.
    void stop();
    const std::string &out();
    const std::string &err();

private:
    int savedOut = -1;
    int savedErr = -1;
    int outFile = -1;
    int errFile = -1;
    bool running = false;
    std::string outText;
    std::string errText;
};
