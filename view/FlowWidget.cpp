// Lifecycle, settings slots, GL set-up and projection of the view.
#include "view/FlowWidget.h"

#define ILUT_USE_OPENGL
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include <QTimer>

#include "shaders/Exception.h"
#include "shaders/FragmentShader.h"
#include "shaders/ShaderProgram.h"
#include "shaders/VertexShader.h"
#include "view/GLErrors.h"
#include "view/ResourceFile.h"

namespace {

const int repaintIntervalMs = 10;
const char *const arrowTextureFile = "textures/arrow.tex";

bool isChecked(int checkState)
{
    return checkState == Qt::Checked;
}

} // namespace

FlowWidget::FlowWidget(QWidget *parent, const QGLWidget *shareWidget, Qt::WindowFlags flags)
    : QGLWidget(parent, shareWidget, flags)
{
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);   // the read-out follows the cursor without a button held
    idleTimer = new QTimer(this);
    connect(idleTimer, &QTimer::timeout, this, &FlowWidget::IdleFunc);
    idleTimer->start(repaintIntervalMs);
}

FlowWidget::~FlowWidget()
{
    // Shader programs, texel arrays and GL names stay until the process ends:
    // the view lives until exit and the context's end frees the GL objects.
    makeCurrent();
    delete idleTimer;
}

QSize FlowWidget::sizeHint() const
{
    return QSize(640, 640);
}

void FlowWidget::fitView()
{
    framing.fit();
    refreshProjection();
}

QSize FlowWidget::minimumSizeHint() const
{
    return QSize(320, 320);
}

void FlowWidget::IdleFunc()
{
    // The window keeps showing the last frame painted; while that is still
    // the view's picture a tick has nothing to draw. When the window system
    // asks for a repaint (an exposed window), paintGL restores the stored
    // picture instead of drawing it again.
    if (shownFrameCurrent) {
        reportFrameRate();
        return;
    }
    updateGL();
    // A new picture (values, channel, zoom, mirror) may hold something else
    // under a cursor that has not moved.
    if (cursorPixel)
        emit fieldProbed(probeText(*cursorPixel));
}

void FlowWidget::pictureChanged()
{
    frameCache.discard();
    shownFrameCurrent = false;
}

void FlowWidget::setGlyphSpacing(int val)
{
    glyphs.spacing = float(val / 1000.0);
    pictureChanged();
}

void FlowWidget::setGlyphSize(int val)
{
    glyphs.size = val;
    pictureChanged();
}

void FlowWidget::setGlyphAlpha(int val)
{
    glyphs.alpha = float(val / 100.0);
    pictureChanged();
}

void FlowWidget::setGlyphActive(int val)
{
    glyphs.shown = isChecked(val);
    pictureChanged();
}

void FlowWidget::setDataChannelActive(int val)
{
    showDataChannel = isChecked(val);
    pictureChanged();
}

void FlowWidget::setGlyphColorCoding(int val)
{
    glyphs.colourCoded = isChecked(val);
    pictureChanged();
}

void FlowWidget::setGlyphScaling(int val)
{
    glyphs.scaled = isChecked(val);
    pictureChanged();
}

void FlowWidget::initializeGL()
{
    makeCurrent();
    setupInitialGLState();
    if (!initializeGlew() || !initializeDevil())
        return;
    loadArrowTexture();
    buildShaderPrograms();
    glReady = true;
    keepPictures = doubleBuffer() && FrameCache::supported();
    frameStopwatch.restart();
}

void FlowWidget::setupInitialGLState()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_TEXTURE_2D);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width(), height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool FlowWidget::initializeGlew()
{
    std::cout << "- Initializing GLEW ..." << std::endl;
    const GLenum result = glewInit();
    if (result != GLEW_OK) {
        std::cerr << "Error initializing GLEW: "
                  << reinterpret_cast<const char *>(glewGetErrorString(result)) << std::endl;
        return false;
    }
    std::cout << "- GLEW initialized." << std::endl << std::endl;
    return true;
}

bool FlowWidget::initializeDevil()
{
    std::cout << "- Initializing DevIL ..." << std::endl;
    ilInit();
    if (ilGetError() != IL_NO_ERROR) {
        std::cerr << "Error initializing DevIL" << std::endl;
        return false;
    }
    // The GL utility library loads the arrow straight into a GL texture.
    iluInit();
    ilutInit();
    ilutRenderer(ILUT_OPENGL);
    // GL rows run bottom-up: loaded images and saved screenshots keep that order.
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    std::cout << "- DevIL initialized." << std::endl << std::endl;
    return true;
}

void FlowWidget::loadArrowTexture()
{
    std::cout << "- loading Textures..." << std::endl;
    std::string arrowFile = resourceFile(arrowTextureFile);
    arrowTexture = ilutGLLoadImage(&arrowFile[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    const ILenum error = ilGetError();
    if (error != IL_NO_ERROR || arrowTexture == 0) {
        std::cerr << "Error loading Arrow texture." << std::endl;
        endProcess();
    }
    std::cout << "- Textures loaded." << std::endl << std::endl;
}

void FlowWidget::buildShaderPrograms()
{
    std::cout << "- Initializing Shaders..." << std::endl;
    discardPendingGLErrors();
    try {
        const VertexShader glyphVertexShader(resourceFile("glyphs_vert.glsl"));
        const FragmentShader glyphFragmentShader(resourceFile("glyphs_frag.glsl"));
        glyphProgram = new ShaderProgram(glyphVertexShader, glyphFragmentShader);
        const VertexShader colorCodingVertexShader(resourceFile("asfixedfunction_vert.glsl"));
        const FragmentShader colorCodingFragmentShader(resourceFile("colorcoding_frag.glsl"));
        colorCodingProgram = new ShaderProgram(colorCodingVertexShader, colorCodingFragmentShader);
    } catch (const Exception &exception) {
        std::cerr << "+ Error while compiling Shaders: " << exception << std::endl;
        endProcess();
    } catch (...) {
        std::cerr << "+ Unknown error while compiling Shaders" << std::endl;
        endProcess();
    }
    std::cout << "- Shaders initialized." << std::endl << std::endl;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void FlowWidget::resizeGL(int width, int height)
{
    setupProjection(width, height);
    pictureChanged();
}

void FlowWidget::setupProjection(int width, int height)
{
    glViewport(0, 0, width, height);
    frameView(width, height);
    // The field in its world proportions, framed as ViewFraming describes;
    // mirrored extents swap their ends.
    const ViewFraming::Extents extents = framing.extents();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(extents.left, extents.right, extents.bottom, extents.top, 10.0, -100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
