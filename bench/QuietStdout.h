#pragma once

// Sends standard output (file descriptor 1: std::cout and printf alike) to
// /dev/null for the lifetime of the object, so the progress lines of the
// measured code do not mix with the benchmark's table. Standard error stays.
class QuietStdout
{
public:
    QuietStdout();
    ~QuietStdout();
    QuietStdout(const QuietStdout &) = delete;
    QuietStdout &operator=(const QuietStdout &) = delete;

private:
    int savedOut = -1;
};
