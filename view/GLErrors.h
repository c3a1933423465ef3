#pragma once

#include <GL/glew.h>
#include <GL/glu.h>

// Reading GL errors in the view's messages.

// GLU's description of a GL error code.
inline const char *glErrorText(GLenum code)
{
    const GLubyte *text = gluErrorString(code);
    return text != nullptr ? reinterpret_cast<const char *>(text) : "unknown GL error";
}

// Drops errors that earlier calls left behind, so that the next check reports
// only its own call. Bounded, because a lost context reports its error for ever.
inline void discardPendingGLErrors()
{
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}
