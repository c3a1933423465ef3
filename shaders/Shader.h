#pragma once

#include <GL/glew.h>

#include <string>

// One compiled GLSL shader object, built from a source file on disk through
// the ARB shader-object extension. Construct it through VertexShader or
// FragmentShader; every failure is raised as an Exception (see Exception.h),
// and a shader whose construction fails deletes its GL object again first.
//
// Shader is a plain value: copies share the GL handle and copying creates no
// GL object. Once a shader has been attached to a program (ShaderProgram),
// its GL object is never deleted by this class: a process-wide table counts
// the attachments of each handle and deleteObject leaves counted shaders
// alone, so destroying one copy never pulls the object from under a program.
// The GL context the shader was made in must be current for every call.
class Shader
{
public:
    ~Shader();
    Shader(const Shader &) = default;
    Shader &operator=(const Shader &) = default;

    // Deletes the GL object unless a program holds it. This copy then has no
    // object (handle 0); other copies keep the old handle.
    void deleteObject();

    GLhandleARB handle() const { return objectHandle; }
    GLenum kind() const { return shaderKind; }

    // Number of times the shader with this handle has been attached to a
    // program; 0 for unknown handles.
    static int attachCount(GLhandleARB handle);
    // Records one more attachment of the shader with this handle.
    static void countAttachment(GLhandleARB handle);

protected:
    // kind: GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB. fileName is opened
    // as given, relative names against the working directory.
    Shader(GLenum kind, const std::string &fileName);

private:
    void createObject();
    void loadAndCompile(const std::string &fileName);

    GLenum shaderKind;
    GLhandleARB objectHandle = 0;       // 0: no GL object
};
