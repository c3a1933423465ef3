#pragma once

#include <string>

// The path of one of the program's own files (GLSL sources, textures/arrow.tex)
// by its name relative to the program's folder: beside the executable, so that
// the viewer runs from any working directory. A name not found there is left
// relative to the working directory, where test programs built elsewhere
// find the files.
std::string resourceFile(const std::string &name);
