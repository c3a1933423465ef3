#pragma once

// GLEW must precede every other GL header, Qt's included.
#include <GL/glew.h>

#include <QGLWidget>
#include <QList>
#include <QStringList>
#include <QVector>

#include "streamlines/EvenStreamlines.h"
#include "streamlines/SeededStreamlines.h"
#include "view/FrameCache.h"
#include "view/Stopwatch.h"

class Dataset;
class Exception;
class FieldTexels;
class QTimer;
class ShaderProgram;

// The OpenGL view: shows one channel of a dataset colour-coded through the
// transfer texture, arrow glyphs on a lattice, and streamlines.
//
// View coordinates are the unit square; view point (x, y) is the normalised
// grid point (x, 1 - y). The field textures hold one texel per grid node.
//
// The class is split by concern: view/FlowWidget.cpp (lifecycle, settings,
// GL set-up, projection), view/FlowWidgetTextures.cpp (field textures),
// view/FlowWidgetFrame.cpp (drawing), view/FlowWidgetInteraction.cpp (wheel,
// keys, screenshots) and view/FlowWidgetStreamlines.cpp (clicked and evenly
// spaced streamlines; their logic lives in streamlines/SeededStreamlines and
// streamlines/EvenStreamlines, which need no GL and nothing of the view).
//
// Frames: a 10 ms timer calls IdleFunc, which draws a frame only when the
// view's picture changed since the last one (every change calls
// pictureChanged); otherwise the window keeps showing the last frame. The
// last complete picture is kept in a FrameCache, so a repaint the window
// system asks for copies it instead of drawing every pass again.
class FlowWidget : public QGLWidget
{
    Q_OBJECT

public:
    explicit FlowWidget(QWidget *parent = nullptr, const QGLWidget *shareWidget = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags());
    ~FlowWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Field textures. Returns false, changing nothing, for a dataset that has
    // no room for the view's three derived channels.
    bool loadData(Dataset *dataset);
    bool hasDataset() const { return dataset != nullptr; }
    QStringList channelNames() const { return channelNameList; }
    // table: 512 entries of red, green, blue, alpha in 0..1.
    void loadTransferTexture(const float *table);

    // Read access for tests and the benchmark.
    float getGlyphSpacing() const { return glyphSpacing; }
    int getGlyphSize() const { return glyphSize; }
    float getGlyphAlpha() const { return glyphAlpha; }
    bool getShowGlyphs() const { return showGlyphs; }
    bool getShowDataChannel() const { return showDataChannel; }
    bool getGlyphColorCoding() const { return glyphColorCoding; }
    bool getGlyphScaling() const { return glyphScaling; }
    float getZoom() const { return zoom; }
    bool getMirrorX() const { return mirrorX; }
    bool getMirrorY() const { return mirrorY; }
    int getFieldWidth() const { return fieldWidth; }
    int getFieldHeight() const { return fieldHeight; }
    GLuint getCurrentDataTexture() const { return currentDataTexture; }
    const QList<GLuint> &getDataTextures() const { return dataTextures; }
    GLuint getTransferTexture() const { return transferTexture; }
    const float *getVectorTexels() const { return vectorTexels; }
    const QList<float *> &getDataTexels() const { return dataTexels; }
    const SeededStreamlines &seededStreamlines() const { return seeded; }
    const EvenStreamlines &evenStreamlines() const { return even; }
    // Write access to the lines counts as a change of them.
    SeededStreamlines &seededStreamlines()
    {
        pictureChanged();
        return seeded;
    }
    EvenStreamlines &evenStreamlines()
    {
        pictureChanged();
        return even;
    }

public slots:
    void IdleFunc();
    void takeScreenshot();
    void setGlyphSpacing(int val);
    void setGlyphSize(int val);
    void setGlyphAlpha(int val);
    void setCurrentChannelTexture(int val);
    void setGlyphActive(int val);
    void setDataChannelActive(int val);
    void setGlyphColorCoding(int val);
    void setGlyphScaling(int val);
    void setEulerRendering();
    void setRK2Rendering();
    void setEulerRK2Rendering();
    void clearStreamlines();
    void setEulerStepSize(double val);
    void setRK2StepSize(double val);
    void setDSep(int val);
    void setDTest(int val);
    void setStepSize(int val);
    void calculateStreamlines();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    // Every change of what a frame shows (settings, dataset, channels,
    // transfer function, streamlines, zoom, mirroring, size) calls this: the
    // stored picture is discarded, and the next timer tick draws a frame with
    // every pass.
    void pictureChanged();
    void setupProjection(int width, int height);
    // Re-runs the projection set-up with the current size, outside resizeGL.
    void refreshProjection();
    // Steps of initializeGL; the two initialisers return false on failure.
    void setupInitialGLState();
    bool initializeGlew();
    bool initializeDevil();
    void loadArrowTexture();
    void buildShaderPrograms();
    void buildFieldTextures();
    // Steps of buildFieldTextures (view/FlowWidgetTextures.cpp).
    void setFieldSize(const FieldTexels &field, bool nonPowerOfTwo);
    void buildVectorTexture(const FieldTexels &field);
    void discardDataTextures();
    void listDataChannels();
    void buildDataTexture(int entry, const FieldTexels &field);
    void drawFieldQuad();
    // Draws every pass into the back buffer and stores the picture when it is
    // complete (view/FlowWidgetFrame.cpp).
    void drawPicture();
    // Writes the frame-rate line: the rate of the timer's ticks and of the
    // frames drawn in between, from the time since the last line.
    void reportFrameRate();
    // Passes of drawPicture.
    void drawColorCodingPass();
    void drawGlyphPass();
    void drawSeededStreamlines();
    void drawEvenStreamlines();
    void recoverFromDrawingError(const Exception &exception);
    Vector3 pickPoint(int x, int y);
    void seedStreamline(float x, float y);

    Dataset *dataset = nullptr;                 // not owned; kept for the rest of the run
    bool mirrorX = false;
    bool mirrorY = false;
    bool showGlyphs = true;
    bool showDataChannel = true;
    bool glyphColorCoding = false;
    bool glyphScaling = false;
    int positionXSlot = -1;
    int positionYSlot = -1;
    int velocityMagnitudeSlot = -1;
    float zoom = 1.0f;                          // projection scale; larger shows the field smaller
    QList<int> channelSlots;                    // dataset slot of each data texture
    QStringList channelNameList;                // selector text of each data texture
    QList<GLuint> dataTextures;                 // one GL texture per entry of channelSlots
    GLuint currentDataTexture = GLuint(-1);     // the data texture shown; -1 before the first build
    int channelCount = 0;
    int fieldWidth = 1;                         // texels (grid nodes) along a texture row
    int fieldHeight = 1;                        // texture rows
    int textureWidth = 1;                       // texels allocated per row (padded without NPOT support)
    int textureHeight = 1;                      // rows allocated
    float glyphSpacing = 0.1f;                  // view units between glyph centres
    int glyphSize = 30;                         // pixels
    float glyphAlpha = 1.0f;
    GLuint arrowTexture = 0;
    GLuint vectorTexture = 0;
    float *vectorTexels = nullptr;              // fieldWidth x fieldHeight records of R, G, B
    QList<float *> dataTexels;                  // fieldWidth x fieldHeight floats per data texture
    QTimer *idleTimer = nullptr;
    ShaderProgram *glyphProgram = nullptr;
    ShaderProgram *colorCodingProgram = nullptr;
    GLuint transferTexture = 0;
    bool glReady = false;                       // GL set-up completed (GLEW, DevIL, arrow, shaders)
    bool keepPictures = false;                  // GL set-up completed and the context can keep a picture
    FrameCache frameCache;                      // the last complete picture, while nothing changed
    bool pictureIncomplete = false;             // a pass of the frame being drawn failed
    bool shownFrameCurrent = false;             // the last frame painted shows the view as it is
    Stopwatch frameStopwatch;                   // since the last frame-rate line
    QStringList reportedDrawingErrors;          // shader failures a frame has reported, each once

    SeededStreamlines seeded;                   // clicked streamlines, view coordinates
    EvenStreamlines even;                       // evenly spaced streamlines, texel coordinates
};
