#pragma once

#include "shaders/Shader.h"

// A vertex shader compiled from a GLSL source file.
class VertexShader : public Shader
{
public:
    explicit VertexShader(const std::string &fileName);
};
