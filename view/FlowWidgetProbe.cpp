// The view's read-out of values under the cursor: each mouse move over the
// view is unprojected as a click is and the field sampled there on the CPU
// (FieldProbe); the line goes out as fieldProbed for the status bar, and
// again after each new picture while the cursor rests over the view. Also
// the range the shown channel's colours span, which the read-outs name.

// GLEW must precede every other GL header.
#include <GL/glew.h>

#include "view/FlowWidget.h"

#include <cmath>

#include "dataset/LongitudeCircle.h"

#include <QMouseEvent>

#include "dataset/Dataset.h"
#include "shaders/ShaderProgram.h"
#include "view/FieldProbe.h"

void FlowWidget::mouseMoveEvent(QMouseEvent *event)
{
    cursorPixel = event->pos();
    if (panFrom && event->buttons() != Qt::NoButton) {
        frameView(width(), height());
        framing.pan(QPointF(*panFrom) + QPointF(0.5, 0.5), QPointF(event->pos()) + QPointF(0.5, 0.5));
        panFrom = event->pos();
        refreshProjection();
        tellCentreLongitude();
    }
    emit fieldProbed(probeText(event->pos()));
    QGLWidget::mouseMoveEvent(event);
}

void FlowWidget::leaveEvent(QEvent *event)
{
    cursorPixel.reset();
    emit fieldProbed(QString());
    QGLWidget::leaveEvent(event);
}

QString FlowWidget::probeText(const QPoint &pixel)
{
    if (!hasDataset() || !isValid())
        return QString();
    const QPointF viewPoint = viewPointAt(pixel);
    // Around a globe the point is read a turn away, in the field, and
    // named by the longitude shown.
    const double across = framing.periodicX() ? viewPoint.x() - std::floor(viewPoint.x()) : viewPoint.x();
    FieldReading reading = shownProbe().readAt(across, viewPoint.y());
    if (framing.periodicX())
        reading.x = float(framing.viewToWorld(viewPoint).x());
    reading.time = shownTime();
    return FieldProbe::text(reading);
}

QString FlowWidget::probeWorldText(double x, double y) const
{
    if (!hasDataset())
        return QString();
    // A longitude reads at whichever of its turns lies in the field.
    FieldProbe probe = shownProbe();
    probe.setLongitudes(dataset->isGeographic());
    FieldReading reading = probe.readAtWorld(x, y);
    reading.time = shownTime();
    return FieldProbe::text(reading);
}

FieldProbe FlowWidget::shownProbe() const
{
    const int entry = shownEntry();
    const DataChannel *channel = entry >= 0 ? dataset->getChannel(channelSlots[entry]) : nullptr;
    const QString name = entry >= 0 ? channelNameList[entry] : QString();
    FieldProbe probe = dataset->hasVelocity()
        ? FieldProbe(*dataset->getChannel(0), *dataset->getChannel(1), channel, name)
        : FieldProbe(*dataset->getGrid(), channel, name);
    probe.setNodeLocations(&dataset->getNodeLocations());
    // A mesh is read out as the file holds it, not on the raster it is shown on.
    const int slot = entry >= 0 ? channelSlots[entry] : -1;
    if (meshProbed && dataset->getReader())
        probe.sampleMesh(dataset->getReader().get(), shownTimestep, slot >= 0 && slot < dataset->getNumChannels() ? slot : -1);
    return probe;
}

QString FlowWidget::shownTime() const
{
    return QString::fromStdString(dataset->getTimestepLabel(shownTimestep));
}

QPointF FlowWidget::viewPointAt(const QPoint &pixel)
{
    // The same point a click there seeds from, before its clamp to the field.
    frameView(width(), height());
    return framing.pixelToView(pixel.x(), pixel.y());
}

int FlowWidget::shownEntry() const
{
    const int entry = dataTextures.indexOf(currentDataTexture);
    if (!hasDataset() || entry < 0 || entry >= channelSlots.size() || entry >= channelNameList.size()
        || dataset->getChannel(channelSlots[entry]) == nullptr)
        return -1;
    return entry;
}

ChannelScale FlowWidget::shownChannelScale() const
{
    ChannelScale scale;
    const int entry = shownEntry();
    if (entry < 0)
        return scale;
    const DataChannel *channel = dataset->getChannel(channelSlots[entry]);
    scale.valid = true;
    scale.name = channelNameList[entry];
    // The magnitude is in the units of the velocity it is made of.
    const int slot = channelSlots[entry];
    scale.units = QString::fromStdString(dataset->getChannelUnits(slot < dataset->getNumChannels() ? slot : 0));
    scale.minimum = channel->getMin();
    scale.maximum = channel->getMax();
    return centredOnZero ? scale.centredOnZero() : scale;
}

void FlowWidget::setCentredOnZero(bool centred)
{
    if (centred == centredOnZero)
        return;
    centredOnZero = centred;
    pictureChanged();
}

void FlowWidget::setValueMapping(ShaderProgram &program) const
{
    float factor = 1.0f;
    float offset = 0.0f;
    const int entry = shownEntry();
    if (entry >= 0) {
        // The texels hold the channel's values normalised to its own range.
        const DataChannel *channel = dataset->getChannel(channelSlots[entry]);
        shownChannelScale().inputFrom(channel->getMin(), channel->getMax(), factor, offset);
    }
    glUniform2f(program.uniformLocation("valueMapping"), factor, offset);
}
