#pragma once

#include <string>

// VTK writes its errors and warnings, many lines each, to the console through
// an output window. Ours keeps them instead: a reader tells why a file was
// refused in a "+ " line of its own, quoting the library's first error.
class VtkMessages
{
public:
    // Installs the keeping output window (once per process).
    static void install();
    // The first line of the first error on this thread since its last clear(), empty when none.
    static std::string firstError();
    static void clear();
};
