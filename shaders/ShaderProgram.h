#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

#include "shaders/Shader.h"

// One GLSL program object linked from a vertex and a fragment shader through
// the ARB shader-object extension. Failures are raised as Exception.
//
// The program is linked after every attach, so construction links twice:
// first with the vertex shader alone, then with both. The GL program object
// is never deleted; it goes with the GL context. Every call needs the GL
// context the program was made in current; with no GL object (handle 0) the
// calls do nothing.
class ShaderProgram
{
public:
    ShaderProgram(const Shader &vertexShader, const Shader &fragmentShader);

    // Attaches a shader and re-links; a shader already attached (same handle)
    // is left alone.
    void attach(const Shader &shader);
    void link();

    // Makes this program current; release returns to the fixed-function pipeline.
    void bind();
    void release();

    // Location of a uniform of the linked program, looked up on every call;
    // -1 when the program does not use the name or has no GL object.
    GLint uniformLocation(const std::string &name);

    GLhandleARB handle() const { return programHandle; }
    // Shaders attached so far, in attach order.
    const std::vector<Shader> &attachedShaders() const { return attached; }

private:
    void createObject();

    GLhandleARB programHandle = 0;      // 0: no GL object
    std::vector<Shader> attached;
};
