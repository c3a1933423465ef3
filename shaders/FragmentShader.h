#pragma once

#include "shaders/Shader.h"

// A fragment shader compiled from a GLSL source file.
class FragmentShader : public Shader
{
public:
    explicit FragmentShader(const std::string &fileName);
};
