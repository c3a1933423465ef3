/*
 * Fixes the kind to vertex; the base constructor reads and compiles.
 */
#include "shaders/VertexShader.h"

VertexShader::VertexShader(const std::string &fileName)
    : Shader(GL_VERTEX_SHADER_ARB, fileName)
{
}
