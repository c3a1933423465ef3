#pragma once

// GLEW must precede every other GL header.
#include <GL/glew.h>

class QImage;

// Draws an image over the frame with glDrawPixels, its lower-left corner at
// window position (x, y) (GL's, y from the bottom), blended with
// sourceFactor (GL_ONE for premultiplied alpha, GL_SRC_ALPHA for straight).
// image: RGBA8888 rows in GL order (bottom row first). Texturing, shaders and
// depth testing are off while it draws; every state it touches is restored.
void drawOverlayImage(const QImage &image, int x, int y, GLenum sourceFactor);
