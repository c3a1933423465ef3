/*
 * Fixes the kind to fragment; the base constructor reads and compiles.
 */
#include "shaders/FragmentShader.h"

FragmentShader::FragmentShader(const std::string &fileName)
    : Shader(GL_FRAGMENT_SHADER_ARB, fileName)
{
}
