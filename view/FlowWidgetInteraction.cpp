// Mouse wheel zoom, mirror and time keys, and screenshots of the view.
#include "view/FlowWidget.h"

#include <IL/il.h>

#include <iostream>
#include <string>
#include <vector>

#include <QKeyEvent>
#include <QWheelEvent>

#include "view/GLErrors.h"
#include "view/ScreenshotName.h"
#include "view/ScreenshotTarget.h"

namespace {

// One wheel event scales the zoom by 1 + or - this, whatever its delta.
const double zoomStep = 0.1;

// Errors left on DevIL's error stack by earlier calls would be taken for
// failures of the next call that checks.
void discardPendingImageErrors()
{
    for (int i = 0; i < 64 && ilGetError() != IL_NO_ERROR; ++i) {
    }
}

// Stores RGBA pixels (rows bottom-up) in a new DevIL image and saves it under
// name; DevIL picks the file format from the name's ending. The image created
// is left in image (0 when none), for the caller to release. Returns why the
// file was not written, or nullptr when it was.
const char *writeImageFile(const std::string &name, int width, int height,
                           unsigned char *pixels, ILuint &image)
{
    ilGenImages(1, &image);
    if (ilGetError() != IL_NO_ERROR)
        return "the picture library cannot create an image";
    ilBindImage(image);
    if (ilGetError() != IL_NO_ERROR)
        return "the picture library cannot bind an image";
    const ILboolean stored = ilTexImage(ILuint(width), ILuint(height), 1, 4, IL_RGBA,
                                        IL_UNSIGNED_BYTE, pixels);
    if (ilGetError() != IL_NO_ERROR || !stored)
        return "the picture library cannot hold the frame";
    const ILboolean saved = ilSaveImage(name.c_str());
    const ILenum error = ilGetError();
    if (error == IL_INVALID_EXTENSION)
        return "its ending names no picture format the picture library writes (such as .png)";
    if (error != IL_NO_ERROR || !saved)
        return "the picture library failed to write it";
    return nullptr;
}

} // namespace

void FlowWidget::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // About the pointer: the world point under it stays there.
    frameView(width(), height());
    framing.zoomAbout(event->position() + QPointF(0.5, 0.5), delta > 0 ? 1.0 + zoomStep : 1.0 - zoomStep);
    refreshProjection();
    tellCentreLongitude();
}

void FlowWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_X:
        framing.setMirrorX(!framing.mirrorX());
        refreshProjection();
        break;
    case Qt::Key_Y:
        framing.setMirrorY(!framing.mirrorY());
        refreshProjection();
        break;
    case Qt::Key_F:
        fitView();
        break;
    case Qt::Key_Right:
        emit nextTimestepRequested();
        break;
    case Qt::Key_Left:
        emit previousTimestepRequested();
        break;
    case Qt::Key_Home:
        emit firstTimestepRequested();
        break;
    case Qt::Key_End:
        emit lastTimestepRequested();
        break;
    case Qt::Key_Space:
        emit playPauseRequested();
        break;
    default:
        QGLWidget::keyPressEvent(event);
        break;
    }
}

void FlowWidget::refreshProjection()
{
    pictureChanged();   // the stored picture was seen through the old projection
    // Before the first show there is no context yet; resizeGL sets the
    // projection from the current zoom and mirror flags then.
    if (!isValid())
        return;
    makeCurrent();
    setupProjection(width(), height());
}

void FlowWidget::takeScreenshot()
{
    const std::string name = ScreenshotName::firstFree();
    if (name.empty()) {
        std::cerr << "+ Unable to save screenshot: every name from "
                  << ScreenshotName::format(0) << " to "
                  << ScreenshotName::format(ScreenshotName::highestNumber())
                  << " is taken" << std::endl;
        return;
    }
    writeScreenshot(name, false);
}

bool FlowWidget::saveScreenshot(const std::string &name, bool replace)
{
    if (replace)
        ilEnable(IL_FILE_OVERWRITE);
    const bool written = writeScreenshot(name, replace);
    if (replace)
        ilDisable(IL_FILE_OVERWRITE);
    return written;
}

bool FlowWidget::writeScreenshot(const std::string &name, bool replace)
{
    std::cout << "- Saving screenshot to '" << name << "' ..." << std::endl;
    const std::string problem = ScreenshotTarget::problem(name, replace);
    if (!problem.empty()) {
        std::cerr << ScreenshotTarget::failureLine(name, problem) << std::endl;
        return false;
    }

    makeCurrent();
    const int pictureWidth = width();
    const int pictureHeight = height();
    // RGBA rows bottom-up, packed: 4 bytes per pixel need no row padding.
    std::vector<unsigned char> pixels(std::size_t(pictureWidth) * std::size_t(pictureHeight) * 4);

    // The front buffer cannot be relied on for the picture shown: Mesa's
    // software path reads it back black, and covered or composited windows
    // fail GL's pixel ownership test. The same frame is drawn afresh into the
    // back buffer instead, every pass rather than the stored picture, and
    // read from there without being swapped in: the frame on screen stays
    // what it was.
    const bool drawAgain = doubleBuffer();
    if (drawAgain) {
        const bool shownBefore = shownFrameCurrent;
        // The picture's frame counts for no frame rate: its line would come
        // between the saving line and the outcome.
        const bool rateShown = frameRateShown;
        frameRateShown = false;
        frameCache.discard();
        paintGL();
        frameRateShown = rateShown;
        shownFrameCurrent = shownBefore;
    }
    discardPendingGLErrors();
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(drawAgain ? GL_BACK : GL_FRONT);
    glReadPixels(0, 0, pictureWidth, pictureHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const GLenum readError = glGetError();
    glPopClientAttrib();
    glPopAttrib();
    if (readError != GL_NO_ERROR) {
        std::cerr << ScreenshotTarget::failureLine(name, std::string("the frame cannot be read back (") + glErrorText(readError) + ")")
                  << std::endl;
        return false;
    }

    discardPendingImageErrors();
    ILuint image = 0;
    const char *failure = writeImageFile(name, pictureWidth, pictureHeight, pixels.data(), image);
    if (failure != nullptr)
        std::cerr << ScreenshotTarget::failureLine(name, failure) << std::endl;
    else
        std::cout << "- Screenshot saved." << std::endl;
    if (image != 0) {
        ilBindImage(0);
        ilDeleteImages(1, &image);
    }
    return failure == nullptr;
}
