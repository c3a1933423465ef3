#version 110
// Vertex stage of the colour-coding pass: what the fixed-function pipeline
// does for the textured field quad. The texture matrix of unit 0 scales the
// field coordinates when the data sits in a power-of-two padded texture.

void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
}
