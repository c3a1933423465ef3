#pragma once

#include <cstdlib>
#include <iostream>

#include "shaders/GLMessages.h"

// Reading GL errors in the view's messages; glErrorText comes with the shader
// code's messages.

// Drops errors that earlier calls left behind, so that the next check reports
// only its own call. Bounded, because a lost context reports its error for ever.
inline void discardPendingGLErrors()
{
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Ends the process after a fatal GL set-up failure: exit code -1, seen by the
// parent as 255.
[[noreturn]] inline void endProcess()
{
    std::cout.flush();
    std::cerr.flush();
    std::exit(-1);
}
