/*
 * Points descriptor 1 at /dev/null and restores it from a saved duplicate, which stays -1 when
 * /dev/null cannot be opened.
 */
#include "bench/QuietStdout.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

QuietStdout::QuietStdout()
{
    std::cout.flush();
    std::fflush(stdout);
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere < 0)
        return;
    savedOut = dup(STDOUT_FILENO);
    dup2(nowhere, STDOUT_FILENO);
    close(nowhere);
}

QuietStdout::~QuietStdout()
{
    if (savedOut < 0)
        return;
    // Text still buffered here must reach /dev/null before the descriptor is switched back.
    std::cout.flush();
    std::fflush(stdout);
    dup2(savedOut, STDOUT_FILENO);
    close(savedOut);
}
