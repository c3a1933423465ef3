#pragma once

// GLEW must precede every other GL header.
#include <GL/glew.h>

#include <QImage>
#include <QString>

// A picture drawn over the frame with glDrawPixels, kept between frames and
// painted anew only when what it shows, named by a key, changes.
class OverlayImage
{
public:
    // How the painted picture's alpha is stored: blended with GL_SRC_ALPHA
    // (straight) or GL_ONE (premultiplied).
    enum Alpha { Straight, Premultiplied };

    // Whether the image kept was painted for key.
    bool shows(const QString &key) const { return key == shownKey; }
    // Keeps picture (null: nothing to draw) as the image of key, in GL row
    // order (bottom row first) and bytes red, green, blue, alpha.
    void keep(const QString &key, const QImage &picture, Alpha alpha);
    // No key matches: the next frame paints the picture anew.
    void invalidate() { shownKey.clear(); }

    bool isNull() const { return image.isNull(); }
    int width() const { return image.width(); }
    int height() const { return image.height(); }

    // Draws the image over the frame, its lower-left corner at window
    // position (x, y) (GL's, y from the bottom). Texturing, shaders and
    // depth testing are off while it draws; every state it touches is
    // restored.
    void draw(int x, int y) const;

private:
    QString shownKey;               // what image was painted from; empty: paint anew
    QImage image;                   // GL row order
    Alpha imageAlpha = Straight;
};
