/*
 * Turns a source file into a compiled GL shader object and decides when that object may be
 * deleted. The constructor runs createObject and then loadAndCompile, which tests for a GL error
 * after the upload and after the compile and last reads the compile status. Deletion consults a
 * table of attachment counts, keyed by handle and shared by all Shader objects; it has no lock.
 */
#include "shaders/Shader.h"

#include <fstream>
#include <map>

#include "shaders/Exception.h"
#include "shaders/GLMessages.h"

namespace {

// Shader handle -> number of attachments to programs. Entries are made with 0
// when a shader object is created and only ever grow.
std::map<GLhandleARB, int> &attachCounts()
{
    // A local static is built on first use, so a shader constructed during static initialisation
    // already finds the table.
    static std::map<GLhandleARB, int> counts;
    return counts;
}

std::string readSource(const std::string &fileName)
{
    std::ifstream file(fileName);
    if (!file)
        throw Exception("Unable to load '%s'", fileName.c_str());
    std::string source;
    std::string line;
    // Every line gets its line feed, the last one too.
    while (std::getline(file, line)) {
        source += line;
        source += '\n';
    }
    return source;
}

} // namespace

Shader::Shader(GLenum kind, const std::string &fileName)
    : shaderKind(kind)
{
    createObject();
    try {
        loadAndCompile(fileName);
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the GL object has to be
        // deleted here.
        try {
            deleteObject();
        } catch (const Exception &) {
            // The first failure is the one worth reporting.
        }
        throw;
    }
}

Shader::~Shader()
{
    try {
        deleteObject();
    } catch (const Exception &) {
        // A destructor cannot report; the GL object goes with the context.
    }
}

int Shader::attachCount(GLhandleARB handle)
{
    // Uses find because operator[] would insert an entry for every unknown handle asked about.
    const auto entry = attachCounts().find(handle);
    return entry == attachCounts().end() ? 0 : entry->second;
}

void Shader::countAttachment(GLhandleARB handle)
{
    ++attachCounts()[handle];
}

void Shader::createObject()
{
    // GLEW fills in these flags during glewInit; a shader constructed before that call ends in
    // this exception.
    if (!GLEW_ARB_shader_objects)
        throw Exception("GL_ARB_shader_objects is not supported");
    if (!GLEW_ARB_fragment_shader)
        throw Exception("GL_ARB_fragment_shader is not supported");
    if (!GLEW_ARB_vertex_shader)
        throw Exception("GL_ARB_vertex_shader is not supported");
    if (objectHandle != 0)
        return;

    objectHandle = glCreateShaderObjectARB(shaderKind);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        objectHandle = 0;
        throw Exception("Error generating shader (%s)", glErrorText(error));
    }
    attachCounts()[objectHandle] = 0;
}

void Shader::loadAndCompile(const std::string &fileName)
{
    if (objectHandle == 0)
        return;

    const std::string source = readSource(fileName);
    // The pointer is valid only while source lives, which is enough because GL copies the text
    // during the call. The null length array makes GL read up to the terminating zero.
    const GLcharARB *sourceText = source.c_str();
    glShaderSourceARB(objectHandle, 1, &sourceText, nullptr);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw Exception("Error loading shader '%s' (%s)", fileName.c_str(), glErrorText(error));

    glCompileShaderARB(objectHandle);
    error = glGetError();
    if (error != GL_NO_ERROR)
        throw Exception("Error compiling shader '%s' (%s)", fileName.c_str(), glErrorText(error));

    // A source that does not compile raises no GL error; it shows only in this status.
    GLint compiled = 1;
    glGetObjectParameterivARB(objectHandle, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    if (compiled == 0) {
        const std::string log = objectInfoLog(objectHandle);
        throw Exception("Error compiling shader '%s'\n\n%s", fileName.c_str(), log.c_str());
    }
}

void Shader::deleteObject()
{
    if (objectHandle == 0)
        return;
    // The handle is kept in this case, so the copy a program holds still names its shader.
    if (attachCount(objectHandle) != 0)
        return;

    glDeleteObjectARB(objectHandle);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw Exception("Error deleting shader (%s)", glErrorText(error));
    // Cleared only after a successful delete; when the delete throws, the handle remains set.
    objectHandle = 0;
}
