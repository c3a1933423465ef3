// Coastlines and national borders over a map's picture, below the arrows and
// the streamlines: what is drawn and where comes from MapOverlay, this file
// only hands its line strips to GL. The lines are pale sand (#F2E6B8) on a
// dark edge, so that they stay readable over any colours; borders are dashed.

// GLEW must precede every other GL header.
#include <GL/glew.h>

#include "view/FlowWidget.h"

#include <algorithm>
#include <cmath>

#include "dataset/Dataset.h"
#include "dataset/LongitudeCircle.h"

namespace {

const float mapLineDepth = 1.0f;
const float mapLineColour[3] = {0xF2 / 255.0f, 0xE6 / 255.0f, 0xB8 / 255.0f};
const float mapEdgeAlpha = 0.75f;

void drawStrips(const MapLinePlacement &placement)
{
    glVertexPointer(2, GL_FLOAT, 0, placement.vertices().data());
    glMultiDrawArrays(GL_LINE_STRIP, placement.first().data(), placement.count().data(),
                      GLsizei(placement.count().size()));
}

// One kind's strips: the dark edge first, then the line over it.
void drawOutlined(const MapLinePlacement &placement, bool dashed)
{
    if (placement.empty())
        return;
    if (dashed) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(2, 0x3F3F);
    }
    glLineWidth(3.0f);
    glColor4f(0.0f, 0.0f, 0.0f, mapEdgeAlpha);
    drawStrips(placement);
    glLineWidth(1.0f);
    glColor4f(mapLineColour[0], mapLineColour[1], mapLineColour[2], 1.0f);
    drawStrips(placement);
    if (dashed)
        glDisable(GL_LINE_STIPPLE);
}

} // namespace

void FlowWidget::setMapLineSource(std::shared_ptr<const MapLineSource> source)
{
    mapOverlay.setSource(std::move(source));
    pictureChanged();
}

void FlowWidget::setCoastlinesShown(bool shown)
{
    mapOverlay.setCoastlinesShown(shown);
    pictureChanged();
}

void FlowWidget::setBordersShown(bool shown)
{
    mapOverlay.setBordersShown(shown);
    pictureChanged();
}

bool FlowWidget::showsMap() const
{
    return dataset != nullptr && dataset->isGeographic();
}

void FlowWidget::updateMapLines()
{
    const GridGeometry &grid = *dataset->getGrid();
    const MapLinePlacement::Box field{grid.getMin().x, grid.getMax().x, grid.getMin().y, grid.getMax().y};
    const ViewFraming::Extents e = framing.extents();
    const QPointF corner = framing.viewToWorld(QPointF(e.left, e.bottom));
    const QPointF opposite = framing.viewToWorld(QPointF(e.right, e.top));
    const MapLinePlacement::Box visible{std::min(corner.x(), opposite.x()), std::max(corner.x(), opposite.x()),
                                        std::min(corner.y(), opposite.y()), std::max(corner.y(), opposite.y())};
    mapOverlay.update(field, framing.periodicX(), visible, 1.0 / framing.pixelsPerWorldUnit());
}

void FlowWidget::drawMapLines()
{
    if (!showsMap() || !mapOverlay.hasSource() || (!mapOverlay.coastlinesShown() && !mapOverlay.bordersShown()))
        return;
    updateMapLines();
    const MapLinePlacement &coastlines = mapOverlay.placed(MapLineSource::Kind::Coastlines);
    const MapLinePlacement &borders = mapOverlay.placed(MapLineSource::Kind::Borders);
    if (coastlines.empty() && borders.empty())
        return;

    // Lines end on the field's edges, as the picture does (inside the axes'
    // frame when they are shown, which lies within the field).
    GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    const QRectF fieldRect = axesVisible ? framing.fieldInPlotArea() : framing.fieldInWindow();
    const int left = int(std::floor(fieldRect.left()));
    const int top = int(std::floor(fieldRect.top()));
    const int right = int(std::ceil(fieldRect.right()));
    const int bottom = int(std::ceil(fieldRect.bottom()));
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, height() - bottom, std::max(0, right - left), std::max(0, bottom - top));

    // World (longitude, latitude) to view coordinates, as ViewFraming maps them.
    glPushMatrix();
    glTranslated(-framing.xMin() / framing.worldWidth(), framing.yMax() / framing.worldHeight(), mapLineDepth);
    glScaled(1.0 / framing.worldWidth(), -1.0 / framing.worldHeight(), 1.0);
    glEnableClientState(GL_VERTEX_ARRAY);
    drawOutlined(borders, true);
    drawOutlined(coastlines, false);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();

    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (!scissored)
        glDisable(GL_SCISSOR_TEST);
}

bool FlowWidget::centresLongitude() const
{
    return hasDataset() && framing.periodicX();
}

double FlowWidget::centreLongitude() const
{
    return framing.centreWorldX();
}

void FlowWidget::setCentreLongitude(double longitude)
{
    if (!std::isfinite(longitude))
        return;
    chosenCentreLongitude = longitude;
    if (!centresLongitude())
        return;
    framing.setCentreWorldX(longitude);
    refreshProjection();
}

void FlowWidget::tellCentreLongitude()
{
    if (!centresLongitude())
        return;
    // Panned or zoomed around the globe: the centre longitude is where the view went.
    const double centre = framing.centreWorldX();
    if (chosenCentreLongitude && std::fabs(LongitudeCircle::from(*chosenCentreLongitude - centre, -180.0)) < 1e-6)
        return;
    chosenCentreLongitude = centre;
    emit centreLongitudeChanged(centre);
}
