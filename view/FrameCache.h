#pragma once

// GLEW must precede every other GL header.
#include <GL/glew.h>

// The view's last complete picture, kept in a framebuffer object the size of
// the window: a frame in which nothing changed copies it back into the back
// buffer instead of drawing every pass again. The back buffer itself cannot
// keep it, since its content is undefined after a buffer swap.
//
// Whether the stored picture still shows the view's state is the view's
// business: it discards the picture on every change (FlowWidget::pictureChanged)
// and stores the next complete frame. Sizes are in pixels of the window's
// default framebuffer. Every call but discard needs the view's GL context
// current and GLEW initialised.
class FrameCache
{
public:
    FrameCache() = default;
    FrameCache(const FrameCache &) = delete;
    FrameCache &operator=(const FrameCache &) = delete;

    // Whether the current context can keep a picture: framebuffer objects and
    // blits (GL 3.0 or ARB_framebuffer_object), and a window framebuffer
    // without multisampling, which a blit cannot write.
    static bool supported();

    // True when a picture of width x height pixels is stored and has not
    // been discarded since.
    bool holds(int width, int height) const;
    // Forgets the stored picture; no GL call, so any context may be current.
    void discard();
    // Copies the first width x height pixels of the window's back buffer in
    // as the stored picture. False, storing nothing, when no framebuffer
    // object of that size can be made.
    bool store(int width, int height);
    // Copies the stored picture into the window's back buffer. Only after
    // holds() said so.
    void restore() const;

private:
    bool allocate(int width, int height);

    GLuint framebuffer = 0;
    GLuint colourBuffer = 0;    // RGBA8 renderbuffer attached to framebuffer
    int bufferWidth = 0;        // pixels allocated in colourBuffer
    int bufferHeight = 0;
    bool bufferComplete = false; // framebuffer is complete at that size
    bool pictureStored = false; // colourBuffer holds the last stored picture
};
