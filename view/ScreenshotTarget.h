#pragma once

#include <string>

// Whether a picture file can be written at a path, asked of the file system
// before the picture library writes it, so that a refusal names its cause.
// Needs no GL.
class ScreenshotTarget
{
public:
    // Why no file can be written at path ("the folder 'out' does not exist"),
    // or empty when it can. replace: an existing file may be replaced. Leaves
    // the file system as it was.
    static std::string problem(const std::string &path, bool replace);
    // The console line for a screenshot that was not written.
    static std::string failureLine(const std::string &path, const std::string &reason);
};
