#pragma once

// GLEW must precede every other GL header, Qt's included.
#include <GL/glew.h>

#include <QGLWidget>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view/ChannelScale.h"
#include "view/ChannelTextures.h"
#include "view/FieldLines.h"
#include "view/StreamlineArrays.h"
#include "view/FrameCache.h"
#include "view/GlyphSettings.h"
#include "view/MapOverlay.h"
#include "view/OverlayImage.h"
#include "view/Stopwatch.h"
#include "view/ViewFraming.h"

class Dataset;
class Exception;
class FieldProbe;
class FieldTexels;
class GridGeometry;
struct TimestepPreparation;
struct TimestepTexels;
class QTimer;
class ShaderProgram;

// The OpenGL view: shows one channel of a dataset colour-coded through the
// transfer texture, arrow glyphs on a lattice, and streamlines.
//
// View coordinates are the unit square; view point (x, y) is the normalised
// grid point (x, 1 - y). The field textures hold one texel per grid node:
// a column per node along x and a row per node along y, whatever order the
// grid file stores the nodes in. How world, texels, view coordinates and
// window pixels map onto each other is ViewFraming's alone.
//
// The class is split by concern: view/FlowWidget.cpp (lifecycle, settings,
// GL set-up, projection), view/FlowWidgetTextures.cpp (field textures),
// view/FlowWidgetFrame.cpp (drawing), view/FlowWidgetInteraction.cpp (wheel,
// keys, screenshots), view/FlowWidgetStreamlines.cpp (clicked and evenly
// spaced streamlines; their logic lives in streamlines/SeededStreamlines and
// streamlines/EvenStreamlines, which need no GL and nothing of the view),
// view/FlowWidgetProbe.cpp (the read-out under the cursor; its sampling is
// view/FieldProbe), view/FlowWidgetLegend.cpp (the colour legend over the
// frame; its picture is view/ColourLegend) and view/FlowWidgetTime.cpp (new
// channel values of the same dataset).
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

    // Field textures. Returns false, changing nothing, for a dataset whose
    // grid does not fit GL's textures.
    bool loadData(Dataset *dataset);
    bool hasDataset() const { return dataset != nullptr; }
    // The dataset shown has a velocity: arrows and streamlines can be drawn.
    bool hasVelocity() const;
    // Whether frames write their frame-rate line; off while a dataset is
    // read beside the drawing, so the reading's lines stay together.
    void setFrameRateShown(bool shown) { frameRateShown = shown; }
    QStringList channelNames() const { return channelNameList; }
    // table: 512 entries of red, green, blue, alpha in 0..1.
    void loadTransferTexture(const float *table);

    // Evenly spaced streamlines from the given first seed (texel units) with
    // the panel's settings, without the dialog of calculateStreamlines; the
    // console gets the count. The number of lines placed, or -1 when the
    // settings refuse or no dataset is shown.
    int placeEvenStreamlines(const QPointF &firstSeed);
    // A clicked streamline from view point (x, y), as a click there traces.
    void seedStreamline(float x, float y);
    // Writes the picture to the file name (the format from its ending), as
    // the screenshot action does; an existing file is replaced only when
    // replace is true. False when nothing was written.
    bool saveScreenshot(const std::string &name, bool replace);

    // The shown channel's name and the range its colours span: the
    // channel's own, or centred on zero (setCentredOnZero).
    ChannelScale shownChannelScale() const;
    // The status-bar read-out of what the field holds under window pixel
    // pixel (empty without a dataset); fieldProbed carries it on mouse moves
    // and, while the cursor rests over the view, after every new picture.
    QString probeText(const QPoint &pixel);
    // Where coastlines and borders come from; without one, none are drawn.
    void setMapLineSource(std::shared_ptr<const MapLineSource> source);
    // A map is shown: a dataset whose x and y are longitude and latitude.
    // Only maps take coastlines and borders.
    bool showsMap() const;
    // A globe (a map closing the circle of longitudes) is shown: it takes a
    // centre longitude, and panning goes on around it.
    bool centresLongitude() const;
    // The longitude at the middle of the view (degrees, in the field's turn).
    double centreLongitude() const;
    bool getCoastlinesShown() const { return mapOverlay.coastlinesShown(); }
    bool getBordersShown() const { return mapOverlay.bordersShown(); }
    const MapOverlay &mapLines() const { return mapOverlay; }
    // The same read-out at world position (x, y), as --probe prints it.
    QString probeWorldText(double x, double y) const;
    // The timestep the dataset's channels hold, whose time (when the file
    // tells one) ends the read-out; 0 again with each new dataset.
    void setShownTimestep(int timestep) { shownTimestep = timestep; }

    // Read access for tests and the benchmark.
    float getGlyphSpacing() const { return glyphs.spacing; }
    int getGlyphSize() const { return glyphs.size; }
    float getGlyphAlpha() const { return glyphs.alpha; }
    bool getShowGlyphs() const { return glyphs.shown; }
    bool getShowDataChannel() const { return showDataChannel; }
    bool getGlyphColorCoding() const { return glyphs.colourCoded; }
    bool getGlyphScaling() const { return glyphs.scaled; }
    float getZoom() const { return float(framing.zoom()); }
    bool getMirrorX() const { return framing.mirrorX(); }
    bool getMirrorY() const { return framing.mirrorY(); }
    bool getLegendVisible() const { return legendVisible; }
    bool getAxesVisible() const { return axesVisible; }
    // World, texels, view and window pixels of the picture as shown now.
    const ViewFraming &getFraming() const { return framing; }
    bool getCentredOnZero() const { return centredOnZero; }
    int getFieldWidth() const { return fieldWidth; }
    int getFieldHeight() const { return fieldHeight; }
    GLuint getCurrentDataTexture() const { return currentDataTexture; }
    const QList<GLuint> &getDataTextures() const { return dataTextures; }
    GLuint getTransferTexture() const { return transferTexture; }
    GLuint getVectorTexture() const { return vectorTexture; }
    // CPU copies of the field textures' texels, kept only after
    // setTexelCopiesKept(true) (tests read them; a normal run would hold
    // several bytes per node for nothing). Without them getDataTexels() is
    // empty and getVectorTexels() null, unless evenly spaced lines were
    // placed, which read the vector texels.
    const float *getVectorTexels() const { return vectorTexels; }
    const QList<float *> &getDataTexels() const { return dataTexels; }
    static void setTexelCopiesKept(bool kept) { texelCopiesKept = kept; }
    // Texels the worker computed for the values the next channelsChanged()
    // brings (a TimestepTexels of the same field size; anything else is
    // ignored): that rebuild then only normalises and uploads them.
    void useTimestepTexels(const std::shared_ptr<TimestepPreparation> &prepared);
    static bool texelCopiesAreKept() { return texelCopiesKept; }
    // The entry of the data texture shown, as the loader's worker reads it
    // to prepare only that texture of a timestep ahead.
    std::shared_ptr<const std::atomic<int>> shownEntryForWorker() const { return channelTextures.shownForWorker(); }
    // The streamlines and what they were made from; they change only
    // through the view's slots and placeEvenStreamlines.
    const FieldLines &fieldLines() const { return lines; }
    const SeededStreamlines &seededStreamlines() const { return lines.seeded(); }
    const EvenStreamlines &evenStreamlines() const { return lines.even(); }

signals:
    // The centre longitude of a globe moved with a pan or a zoom.
    void centreLongitudeChanged(double longitude);
    // The read-out under the cursor as it moves over the view or the picture
    // under it changes; empty when the cursor leaves the view or no dataset
    // is shown.
    void fieldProbed(const QString &text);
    // The selector chose the dataset's channel in slot, before its texture is
    // built: whoever reads the timesteps reads it from now on (and may read
    // its values for the timestep shown; the view reads them otherwise).
    void channelChosen(int slot);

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
    // The colour legend in the view's top right corner (view/FlowWidgetLegend.cpp).
    void setLegendVisible(bool visible);
    // A frame with ticks and labels in world coordinates around the field
    // (view/FlowWidgetAxes.cpp).
    void setAxesVisible(bool visible);
    // Coastlines (on by default) and national borders over maps
    // (view/FlowWidgetMaps.cpp).
    void setCoastlinesShown(bool shown);
    void setBordersShown(bool shown);
    // Puts longitude (degrees, any turn) in the middle of a globe, now and
    // for the globes shown next; pans and zooms move it on.
    void setCentreLongitude(double longitude);
    // The whole field, centred; the mirrors stay as they are.
    void fitView();
    // The transfer function's axis runs from -m to +m, m the larger of the
    // channel range's magnitudes, instead of the channel's own range.
    void setCentredOnZero(bool centred);
    // The dataset's channels hold new values (another timestep): rebuilds
    // the textures, keeping the channel shown and every setting, traces the
    // clicked streamlines again from their seeds and places the evenly
    // spaced ones again as they were placed.
    void channelsChanged();
    // Only the channels' ranges changed: the colours follow, the lines stay.
    void channelRangesChanged();

signals:
    // Time keys pressed while the view has the focus: Right, Left, Home,
    // End and Space.
    void nextTimestepRequested();
    void previousTimestepRequested();
    void firstTimestepRequested();
    void lastTimestepRequested();
    void playPauseRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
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
    // Builds the vector texture and the shown data texture. keptEntry -1:
    // a new dataset, whose channel list is made afresh and whose first entry
    // is shown; otherwise the list stays and entry keptEntry is shown.
    void buildFieldTextures(int keptEntry);
    // Steps of buildFieldTextures (view/FlowWidgetTextures.cpp).
    FieldTexels shownFieldTexels() const;
    void setFieldSize(const FieldTexels &field, bool nonPowerOfTwo);
    void buildVectorTexture(const FieldTexels &field);
    void discardDataTextures();
    void listDataChannels();
    void createDataTextures();
    void buildDataTexture(int entry, const FieldTexels &field);
    // The vector texels evenly spaced lines are placed on: those of the
    // vector texture (FieldTexels::computeVectorTexels), which the view
    // keeps no CPU copy of, computed when first asked for after the field
    // changed; null without a dataset.
    const float *placementTexels();
    // Whether the grid's textures fit GL's texture size; the refusal line otherwise.
    bool fitsTextures(const GridGeometry &grid) const;
    void drawFieldQuad();
    // Draws every pass into the back buffer and stores the picture when it is
    // complete (view/FlowWidgetFrame.cpp).
    void drawPicture();
    // Writes the frame-rate line: the rate of the timer's ticks and of the
    // frames drawn in between, from the time since the last line.
    void reportFrameRate();
    // The passes of drawPicture for one copy of the field (around a globe,
    // the one a turn of copy to the right).
    void drawPasses(int copy);
    // Passes of drawPicture.
    void drawColorCodingPass();
    void drawGlyphPass();
    void drawSeededStreamlines();
    void drawEvenStreamlines();
    void recoverFromDrawingError(const Exception &exception);
    Vector3 pickPoint(int x, int y);
    // replace: an existing file of that name may be replaced.
    bool writeScreenshot(const std::string &name, bool replace);
    // Read-out under the cursor (view/FlowWidgetProbe.cpp).
    QPointF viewPointAt(const QPoint &pixel);
    int shownEntry() const;      // entry of the shown data texture, -1 for none
    // Samples the velocity and the shown channel under the read-out.
    FieldProbe shownProbe() const;
    // The time of the timestep shown as the file tells it; empty when it tells none.
    QString shownTime() const;
    // Sets a program's valueMapping: the shown texels' normalised values
    // onto the transfer function's axis (view/FlowWidgetProbe.cpp).
    void setValueMapping(ShaderProgram &program) const;
    // The legend overlay, the last step of paintGL (view/FlowWidgetLegend.cpp).
    void drawLegend();
    void drawAxes();
    // Coastlines and borders over a map, below the arrows (view/FlowWidgetMaps.cpp).
    void drawMapLines();
    void updateMapLines();
    // Emits centreLongitudeChanged when a globe's centre moved.
    void tellCentreLongitude();
    // Sets the framing's window size and, while the axes are shown, the
    // margins their labels take.
    void frameView(int width, int height);
    void keepLegendColours(const float *table, int entries);
    // Steps of channelsChanged and channelRangesChanged (view/FlowWidgetTime.cpp).
    void rebuildFieldTextures();
    FieldLines::Channels lineChannels() const;
    FieldLines::Texels lineTexels() const;

    Dataset *dataset = nullptr;                 // not owned; kept for the rest of the run
    bool meshProbed = false;                    // the dataset's grid is a mesh: read out on the file's mesh
    GlyphSettings glyphs;
    bool showDataChannel = true;
    int positionXSlot = -1;
    int positionYSlot = -1;
    int velocityMagnitudeSlot = -1;
    ViewFraming framing;                        // world, texels, view and pixels; zoom, centre, mirrors
    // A pan drag in progress (middle or right button, or Ctrl with the left
    // one): the last pointer position it reached.
    std::optional<QPoint> panFrom;              // where a pan drag was last seen; none: no drag
    QList<int> channelSlots;                    // dataset slot of each data texture
    QStringList channelNameList;                // selector text of each data texture
    QList<GLuint> dataTextures;                 // one GL texture per entry of channelSlots
    GLuint currentDataTexture = GLuint(-1);     // the data texture shown; -1 before the first build
    ChannelTextures channelTextures;            // which data textures are built for the values shown
    int channelCount = 0;
    int fieldWidth = 1;                         // texels per row: grid nodes along x
    int fieldHeight = 1;                        // texture rows: grid nodes along y
    int textureWidth = 1;                       // texels allocated per row (padded without NPOT support)
    int textureHeight = 1;                      // rows allocated
    GLuint arrowTexture = 0;
    GLuint vectorTexture = 0;
    float *vectorTexels = nullptr;              // fieldWidth x fieldHeight records of R, G, B, or null
    std::vector<float> placementField;          // placementTexels(); empty when not made for the field shown
    QList<float *> dataTexels;                  // fieldWidth x fieldHeight floats per data texture, or none
    static bool texelCopiesKept;                // tests: keep the CPU copies of every texture
    std::shared_ptr<TimestepTexels> preparedTexels;  // for the next texture build, then dropped
    QTimer *idleTimer = nullptr;
    ShaderProgram *glyphProgram = nullptr;
    ShaderProgram *colorCodingProgram = nullptr;
    GLuint transferTexture = 0;
    bool glReady = false;                       // GL set-up completed (GLEW, DevIL, arrow, shaders)
    bool frameRateShown = true;
    bool keepPictures = false;                  // GL set-up completed and the context can keep a picture
    FrameCache frameCache;                      // the last complete picture, while nothing changed
    bool pictureIncomplete = false;             // a pass of the frame being drawn failed
    bool shownFrameCurrent = false;             // the last frame painted shows the view as it is
    Stopwatch frameStopwatch;                   // since the last frame-rate line
    QStringList reportedDrawingErrors;          // shader failures a frame has reported, each once
    std::optional<QPoint> cursorPixel;          // where the cursor rests over the view, for the read-out
    int shownTimestep = 0;                      // whose time the read-out names
    std::optional<double> chosenCentreLongitude;    // --lon0 or the panel's; none: the field's middle

    MapOverlay mapOverlay;                      // coastlines and borders over maps
    bool legendVisible = false;
    bool axesVisible = false;
    OverlayImage axesImage;                     // the axes as drawn
    bool centredOnZero = false;                 // the transfer axis is centred on zero
    std::vector<float> legendColours;           // the transfer table last uploaded, RGBA per entry
    OverlayImage legendImage;                   // the legend as drawn

    FieldLines lines{[this] { pictureChanged(); }};   // clicked and evenly spaced streamlines
    StreamlineArrays streamlineArrays;          // what the frame draws of the lines
    // The texture builds count their rows on the console; not while showing
    // a timestep, which has its own line.
    bool textureProgressShown = true;
};
