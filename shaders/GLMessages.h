#pragma once

#include <GL/glew.h>
#include <GL/glu.h>

#include <string>
#include <vector>

// Texts that the shader code puts into its messages.

// GLU's description of a GL error code.
inline const char *glErrorText(GLenum code)
{
    const GLubyte *text = gluErrorString(code);
    return text != nullptr ? reinterpret_cast<const char *>(text) : "unknown GL error";
}

// The info log of a shader or program object: the characters the driver
// writes, empty when it reports no log.
inline std::string objectInfoLog(GLhandleARB object)
{
    GLint logLength = 0;
    glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &logLength);
    if (logLength <= 0)
        return std::string();
    std::vector<GLcharARB> buffer(logLength, '\0');
    GLsizei written = 0;
    glGetInfoLogARB(object, logLength, &written, buffer.data());
    return std::string(buffer.data(), written > 0 ? std::size_t(written) : 0);
}
