/*
 * Converts a painted picture once into the layout glDrawPixels reads, then blends it over the
 * frame as often as asked. keep sets the pixels, the alpha kind and the key together, since draw
 * picks its blend factor from that alpha kind.
 */
#include "view/OverlayImage.h"

void OverlayImage::keep(const QString &key, const QImage &picture, Alpha alpha)
{
    const QImage::Format format = alpha == Premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                                         : QImage::Format_RGBA8888;
    // GL rows run bottom-up, bytes red, green, blue, alpha.
    image = picture.isNull() ? QImage() : picture.convertToFormat(format).mirrored(false, true);
    imageAlpha = alpha;
    // Stored for a null picture too, so that shows() matches and nothing is painted again.
    shownKey = key;
}

void OverlayImage::draw(int x, int y) const
{
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glUseProgram(0);
    // Fixed-function fragments of glDrawPixels would be textured otherwise.
    for (GLenum unit = GL_TEXTURE0; unit <= GL_TEXTURE3; ++unit) {
        glActiveTexture(unit);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(imageAlpha == Premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Four-byte pixels fill whole words, so rows are read without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelZoom(1.0f, 1.0f);
    // Window coordinates bypass the matrices, and a negative position stays valid.
    glWindowPos2i(x, y);
    glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    glPopClientAttrib();
    glPopAttrib();
}
