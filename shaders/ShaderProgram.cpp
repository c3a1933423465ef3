/*
 * Builds a GL program from shaders, makes it current and looks up its uniforms. The constructor
 * creates the program object and passes both shaders to attach, which counts each one in Shader's
 * table, stores a copy and links again. Each step reads glGetError after its main GL call and
 * throws on an error.
 */
#include "shaders/ShaderProgram.h"

#include <algorithm>

#include "shaders/Exception.h"
#include "shaders/GLMessages.h"

ShaderProgram::ShaderProgram(const Shader &vertexShader, const Shader &fragmentShader)
{
    createObject();
    attach(vertexShader);
    attach(fragmentShader);
}

void ShaderProgram::createObject()
{
    if (!GLEW_ARB_shader_objects)
        throw Exception("GL_ARB_shader_objects is not supported");
    if (programHandle != 0)
        return;

    programHandle = glCreateProgramObjectARB();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        programHandle = 0;
        throw Exception("Error creating program (%s)", glErrorText(error));
    }
}

void ShaderProgram::attach(const Shader &shader)
{
    if (programHandle == 0)
        return;
    // Attaching the same object twice is a GL error, so a repeat returns early, without a second
    // count or link.
    const bool alreadyAttached = std::any_of(attached.begin(), attached.end(),
        [&shader](const Shader &held) { return held.handle() == shader.handle(); });
    if (alreadyAttached)
        return;

    glAttachObjectARB(programHandle, shader.handle());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw Exception("Error attaching shader (%s)", glErrorText(error));

    // Counted before the copy exists, so no copy ever sees the shader as free.
    Shader::countAttachment(shader.handle());
    // When the vector grows, it copies its shaders and destroys the old ones, whose destructors
    // call deleteObject; the nonzero count makes those calls return without deleting.
    attached.push_back(shader);
    // Comes last, so a shader stays attached, counted and stored even when linking throws.
    link();
}

void ShaderProgram::link()
{
    if (programHandle == 0)
        return;

    // A successful link resets uniforms to their initial values and may move their locations, so
    // callers must set and look them up again after an attach.
    glLinkProgramARB(programHandle);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw Exception("Error linking program (%s)", glErrorText(error));

    GLint linked = 1;
    glGetObjectParameterivARB(programHandle, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (linked == 0) {
        const std::string log = objectInfoLog(programHandle);
        throw Exception("Error linking program\n\n%s", log.c_str());
    }
}

void ShaderProgram::bind()
{
    if (programHandle == 0)
        return;
    glUseProgramObjectARB(programHandle);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw Exception("Error binding program (%s)", glErrorText(error));
}

void ShaderProgram::release()
{
    if (programHandle == 0)
        return;
    // Handle 0 unbinds whichever program is current, even if it is not this one.
    glUseProgramObjectARB(0);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw Exception("Error releasing program (%s)", glErrorText(error));
}

GLint ShaderProgram::uniformLocation(const std::string &name)
{
    GLint location = -1;
    if (programHandle == 0)
        return location;
    // An unknown name gives -1 without a GL error; asking a program that has not linked
    // successfully is an error and throws.
    location = glGetUniformLocationARB(programHandle, name.c_str());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw Exception("Error retrieving location (%s)", glErrorText(error));
    return location;
}
