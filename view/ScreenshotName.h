#pragma once

#include <string>

// Names of screenshot files: "Ondrevo%04d.png" with a number from 0 up to the
// highest number (9998 unless a test lowers it), relative to the working
// directory. Needs no GL.
class ScreenshotName
{
public:
    // The name for number n.
    static std::string format(int number);
    // The name of the lowest number whose file does not exist; empty when
    // every name from 0 to the highest number is taken.
    static std::string firstFree();

    static int highestNumber();
    // Narrows the search, so tests need not create thousands of files.
    static void setHighestNumber(int number);
    static constexpr int defaultHighestNumber = 9998;

    // Whether a file (or anything else) of that name exists.
    static bool exists(const std::string &path);
};
