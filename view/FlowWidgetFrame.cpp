// Drawing of one frame: the colour-coded channel, the arrow glyphs, the
// seeded and the evenly spaced streamlines, then the frame-rate line. While
// nothing changed, a frame restores the picture the last one stored.
#include "view/FlowWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "shaders/Exception.h"
#include "shaders/ShaderProgram.h"

namespace {

// Depth of the glyph points and of the evenly spaced lines; the projection
// keeps -10 ... 100 visible and there is no depth test.
const float glyphDepth = 3.0f;
const float evenStreamlineDepth = 2.0f;

// How far coastlines reach beyond a globe's sides, view units: a bin of 20
// degrees of the 360 the field spans.
const double mapLineOverhang = 20.0 / 360.0;

// Colours of the streamline families. The Euler lines get a colour of their
// own that stands out against the red RK2 lines and the white glyphs and
// evenly spaced lines.
const float eulerColour[3] = {0.0f, 1.0f, 0.0f};
const float rk2Colour[3] = {1.0f, 0.0f, 0.0f};

void bindOnUnit(GLenum unit, GLenum target, GLuint texture)
{
    glActiveTexture(unit);
    glBindTexture(target, texture);
}

void setSampler(ShaderProgram &program, const char *name, int value)
{
    glUniform1i(program.uniformLocation(name), value);
}

// The glyph lattice: points every spacingX view units along x and
// spacingY along y, starting half a spacing in, column by column. The
// accumulators are single precision, so the last point of a row is wherever
// the summed steps end up.
void drawGlyphLattice(float spacingX, float spacingY, float alpha)
{
    // A spacing of 0 (or one too small to move the accumulator) would never end.
    if (!(spacingX > 0.0f) || !(spacingY > 0.0f))
        return;
    glBegin(GL_POINTS);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    for (float x = spacingX * 0.5f; x <= 1.0f; x += spacingX) {
        for (float y = spacingY * 0.5f; y <= 1.0f; y += spacingY) {
            glVertex3f(x, y, glyphDepth);
            if (!(y + spacingY > y))
                break;
        }
        if (!(x + spacingX > x))
            break;
    }
    glEnd();
}

// The texture of the shown channel; -1 means none has been built yet.
GLuint shownTexture(GLuint texture)
{
    return texture == GLuint(-1) ? 0 : texture;
}

} // namespace

void FlowWidget::paintGL()
{
    if (keepPictures && frameCache.holds(width(), height()))
        frameCache.restore();
    else
        drawPicture();
    // Whatever is drawn over every frame without being part of the stored
    // picture goes here, over the restored or the new picture.
    shownFrameCurrent = !pictureIncomplete;
    reportFrameRate();
}

void FlowWidget::drawPicture()
{
    pictureIncomplete = false;
    streamlineArrays.update(lines.seeded(), lines.even(), fieldWidth - 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // With the axes shown the picture stays inside their frame, as plots
    // clip their data: the labels sit on the background around it. A globe
    // is always cut to its one turn around the centre longitude.
    const bool clipped = (axesVisible && !framing.margins().isNull()) || framing.periodicX();
    if (clipped) {
        // The frame: the field as far as the plot area shows it, whole pixels.
        const QRectF frame = axesVisible ? framing.fieldInPlotArea() : framing.fieldInWindow();
        const int left = int(std::floor(frame.left()));
        const int top = int(std::floor(frame.top()));
        const int right = int(std::ceil(frame.right()));
        const int bottom = int(std::ceil(frame.bottom()));
        glEnable(GL_SCISSOR_TEST);
        glScissor(left, height() - bottom, std::max(0, right - left), std::max(0, bottom - top));
    }
    // Around a globe everything is drawn once for every turn in sight
    // (drawPasses draws of each copy what shows of it).
    int firstCopy = 0;
    int lastCopy = 0;
    framing.copiesInSight(std::max(mapLineOverhang, streamlineArrays.overhang()), firstCopy, lastCopy);
    for (int copy = firstCopy; copy <= lastCopy; ++copy) {
        glPushMatrix();
        glTranslatef(float(copy), 0.0f, 0.0f);
        drawPasses(copy);
        glPopMatrix();
    }
    if (clipped)
        glDisable(GL_SCISSOR_TEST);
    drawAxes();
    drawLegend();

    // A frame with a failed pass is not the picture: the next one tries again.
    if (keepPictures && !pictureIncomplete)
        frameCache.store(width(), height());
}

void FlowWidget::drawPasses(int copy)
{
    // What reaches beyond the field's sides: the arrows by up to half a
    // lattice step, coastlines by up to a bin (20 degrees), streamlines by
    // their overhang.
    const bool fieldShows = framing.copyShows(copy, 0.5 * glyphs.spacing);
    glPushMatrix();
    // Without a finished GL set-up there are no programs and no GL entry
    // points beyond GL 1.1: only the streamlines can be drawn.
    if (glReady) {
        glBindTexture(GL_TEXTURE_2D, 0);
        // View coordinates to field texture coordinates: the first and last
        // texel centres of a row on the field's edges, where they were
        // sampled (ViewFraming), within the content of a padded texture.
        const QPointF textureScale = framing.textureScale();
        const QPointF textureOffset = framing.textureOffset();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glTranslatef(float(textureOffset.x()), float(textureOffset.y()), 0.0f);
        glScalef(float(textureScale.x()), float(textureScale.y()), 1.0f);
        glMatrixMode(GL_MODELVIEW);

        // Without a data texture there is nothing to colour, not even no-data.
        if (fieldShows && showDataChannel && shownTexture(currentDataTexture) != 0) {
            try {
                drawColorCodingPass();
            } catch (const Exception &exception) {
                recoverFromDrawingError(exception);
            }
        }
        drawMapLines();
        if (glyphs.shown && vectorTexture != 0 && hasVelocity()) {
            try {
                drawGlyphPass();
            } catch (const Exception &exception) {
                recoverFromDrawingError(exception);
            }
        }

        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    if (framing.copyShows(copy, streamlineArrays.overhang())) {
        drawSeededStreamlines();
        drawEvenStreamlines();
    }
    glPopMatrix();
}

void FlowWidget::reportFrameRate()
{
    if (!frameRateShown)
        return;
    const double elapsed = frameStopwatch.elapsed();
    const double rate = elapsed > 0.0 ? 1.0 / elapsed : 0.0;
    frameStopwatch.restart();
    std::printf("- %06.2f frames/second \r", rate);
    std::fflush(stdout);
}

void FlowWidget::drawColorCodingPass()
{
    colorCodingProgram->bind();
    bindOnUnit(GL_TEXTURE0, GL_TEXTURE_2D, shownTexture(currentDataTexture));
    bindOnUnit(GL_TEXTURE1, GL_TEXTURE_1D, transferTexture);
    setSampler(*colorCodingProgram, "tex_data", 0);
    setSampler(*colorCodingProgram, "tex_transfer", 1);
    setValueMapping(*colorCodingProgram);
    drawFieldQuad();
    glBindTexture(GL_TEXTURE_2D, 0);
    bindOnUnit(GL_TEXTURE0, GL_TEXTURE_2D, 0);
    colorCodingProgram->release();
}

void FlowWidget::drawFieldQuad()
{
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void FlowWidget::drawGlyphPass()
{
    glEnable(GL_POINT_SPRITE_ARB);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    glyphProgram->bind();

    bindOnUnit(GL_TEXTURE0, GL_TEXTURE_2D, vectorTexture);
    bindOnUnit(GL_TEXTURE1, GL_TEXTURE_2D, arrowTexture);
    bindOnUnit(GL_TEXTURE2, GL_TEXTURE_2D, shownTexture(currentDataTexture));
    bindOnUnit(GL_TEXTURE3, GL_TEXTURE_1D, transferTexture);
    setSampler(*glyphProgram, "tex_vector", 0);
    setSampler(*glyphProgram, "tex_arrow", 1);
    setSampler(*glyphProgram, "tex_data", 2);
    setSampler(*glyphProgram, "tex_transfer", 3);
    setSampler(*glyphProgram, "colorCoding", glyphs.colourCoded ? 1 : 0);
    setSampler(*glyphProgram, "arrowScaling", glyphs.scaled ? 1 : 0);
    setSampler(*glyphProgram, "arrowSize", glyphs.size);
    setValueMapping(*glyphProgram);
    glUniform2f(glyphProgram->uniformLocation("worldSize"), float(framing.worldWidth()),
                float(framing.worldHeight()));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glUniform2f(glyphProgram->uniformLocation("viewportSize"), float(viewport[2]), float(viewport[3]));

    glPointSize(float(glyphs.size));
    // Around a globe the columns divide the turn evenly, so that the lattice
    // goes on across the seam without a gap or a double column.
    float spacingX = glyphs.spacing;
    if (framing.periodicX() && spacingX > 0.0f)
        spacingX = 1.0f / std::max(1.0f, std::round(1.0f / spacingX));
    drawGlyphLattice(spacingX, glyphs.spacing, glyphs.alpha);
    glPointSize(1.0f);

    bindOnUnit(GL_TEXTURE3, GL_TEXTURE_1D, 0);
    bindOnUnit(GL_TEXTURE2, GL_TEXTURE_2D, 0);
    bindOnUnit(GL_TEXTURE1, GL_TEXTURE_2D, 0);
    bindOnUnit(GL_TEXTURE0, GL_TEXTURE_2D, 0);
    glyphProgram->release();
    glDisable(GL_POINT_SPRITE_ARB);
}

void FlowWidget::drawSeededStreamlines()
{
    streamlineArrays.euler().draw(eulerColour[0], eulerColour[1], eulerColour[2]);
    streamlineArrays.rk2().draw(rk2Colour[0], rk2Colour[1], rk2Colour[2]);
}

void FlowWidget::drawEvenStreamlines()
{
    // The lines are kept in texel units, so a new field size needs no new array.
    const QPointF texelStep = framing.texelToView(QPointF(1.0, 1.0));
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, evenStreamlineDepth);
    glScalef(float(texelStep.x()), float(texelStep.y()), 1.0f);
    streamlineArrays.even().draw(1.0f, 1.0f, 1.0f);
    glPopMatrix();
}

void FlowWidget::recoverFromDrawingError(const Exception &exception)
{
    pictureIncomplete = true;
    // At 100 frames a second a lasting failure would flood the console.
    const QString message = QString::fromStdString(exception.message());
    if (!reportedDrawingErrors.contains(message)) {
        reportedDrawingErrors.append(message);
        std::cerr << "+ Error while drawing: " << exception << std::endl;
    }
    // Back to the fixed-function state the rest of the frame expects.
    glUseProgramObjectARB(0);
    bindOnUnit(GL_TEXTURE3, GL_TEXTURE_1D, 0);
    bindOnUnit(GL_TEXTURE2, GL_TEXTURE_2D, 0);
    bindOnUnit(GL_TEXTURE1, GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    bindOnUnit(GL_TEXTURE0, GL_TEXTURE_2D, 0);
    glDisable(GL_POINT_SPRITE_ARB);
    glPointSize(1.0f);
}
