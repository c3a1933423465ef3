#include "view/FrameCache.h"

namespace {

// Copies width x height pixels from framebuffer source to framebuffer
// destination, 0 standing for the window's back buffer; leaves the window's
// framebuffer bound, with its read buffer as it was.
void blit(GLuint source, GLuint destination, int width, int height)
{
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
    if (source == 0)
        glReadBuffer(GL_BACK);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GLenum(readBuffer));
}

} // namespace

bool FrameCache::supported()
{
    if (!GLEW_VERSION_3_0 && !GLEW_ARB_framebuffer_object)
        return false;
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    return sampleBuffers == 0;
}

bool FrameCache::holds(int width, int height) const
{
    return pictureStored && width == bufferWidth && height == bufferHeight;
}

void FrameCache::discard()
{
    pictureStored = false;
}

bool FrameCache::store(int width, int height)
{
    pictureStored = false;
    if (width <= 0 || height <= 0 || !allocate(width, height))
        return false;
    blit(0, framebuffer, width, height);
    pictureStored = true;
    return true;
}

void FrameCache::restore() const
{
    blit(framebuffer, 0, bufferWidth, bufferHeight);
}

bool FrameCache::allocate(int width, int height)
{
    // A size that failed once is not tried again on every frame.
    if (framebuffer != 0 && width == bufferWidth && height == bufferHeight)
        return bufferComplete;
    if (framebuffer == 0) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colourBuffer);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    bufferComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bufferWidth = width;
    bufferHeight = height;
    return bufferComplete;
}
