/*
 * Answers texture questions from GLEW's flag and the GL context; the process-wide switch can
 * withdraw non-power-of-two support but cannot grant it.
 */
#include <GL/glew.h>

#include "view/TextureCapabilities.h"

bool TextureCapabilities::nonPowerOfTwoDisabled = false;

bool TextureCapabilities::nonPowerOfTwo()
{
    return !nonPowerOfTwoDisabled && GLEW_ARB_texture_non_power_of_two;
}

void TextureCapabilities::setNonPowerOfTwoDisabled(bool disabled)
{
    nonPowerOfTwoDisabled = disabled;
}

int TextureCapabilities::maxTextureSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return int(size);
}
