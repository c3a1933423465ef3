#pragma once

// What the GL implementation allows for the view's field textures.
//
// Without GL_ARB_texture_non_power_of_two a field texture is allocated with
// power-of-two sides and its content fills only the lower-left part. Tests
// switch that support off to check the padded layout on any GL.
class TextureCapabilities
{
public:
    // True when GLEW reports GL_ARB_texture_non_power_of_two and it has not
    // been switched off. Needs glewInit to have run; false before.
    static bool nonPowerOfTwo();
    // Texels along one side of the largest 2D texture (GL_MAX_TEXTURE_SIZE);
    // needs a current context.
    static int maxTextureSize();
    // Test hook: pretend the extension is missing (true) or trust GLEW (false).
    static void setNonPowerOfTwoDisabled(bool disabled);

private:
    static bool nonPowerOfTwoDisabled;
};
