// The streamline part of FlowWidget: clicks seed traced streamlines, the
// panel's button places evenly spaced ones. The logic lives in
// SeededStreamlines and EvenStreamlines; this file adds the GL picking, the
// random first seed and the warning dialog.

// GLEW must precede every other GL header.
#include <GL/glew.h>
#include <GL/glu.h>

#include "view/FlowWidget.h"

#include <cmath>

#include "dataset/Dataset.h"

#include <iostream>

#include <QMessageBox>
#include <QMouseEvent>
#include <QTime>

namespace {

// Limits a picked coordinate to the unit square; a value that is not a number becomes 0.
double clampToUnit(double value)
{
    if (!(value > 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

// qsrand/qrand are kept on purpose: a layout is reproducible within the second
// it was seeded in.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

void seedGenerator()
{
    qsrand(uint(QTime(0, 0, 0, 0).secsTo(QTime::currentTime())));
}

// One draw of the generator reduced to 0 ... 32767: qrand reaches RAND_MAX,
// which is far larger on some platforms.
int drawSeedCoordinate()
{
    return qrand() % 32768;
}

QT_WARNING_POP

} // namespace

void FlowWidget::mousePressEvent(QMouseEvent *event)
{
    // The middle and the right button, and the left one with Ctrl, drag the
    // picture; only a plain left click seeds a line.
    const bool panButton = event->button() == Qt::MiddleButton || event->button() == Qt::RightButton
                        || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
    if (panButton) {
        panFrom = event->pos();
        return;
    }
    if (event->button() != Qt::LeftButton || !hasDataset())
        return;
    // A click on the axes' labels, where no field is drawn, seeds nothing.
    frameView(width(), height());
    if (axesVisible && !framing.plotArea().contains(QPointF(event->pos()) + QPointF(0.5, 0.5)))
        return;
    makeCurrent();
    const Vector3 picked = pickPoint(event->pos().x(), event->pos().y());
    seedStreamline(picked.x, picked.y);
}

void FlowWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (panFrom && (event->buttons() & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton)) == 0)
        panFrom.reset();
    QGLWidget::mouseReleaseEvent(event);
}

Vector3 FlowWidget::pickPoint(int x, int y)
{
    frameView(width(), height());
    const QPointF picked = framing.pixelToView(x, y);
    // Around a globe a click lands in the field a turn away.
    const double across = framing.periodicX() ? picked.x() - std::floor(picked.x()) : clampToUnit(picked.x());
    return Vector3(float(across), float(clampToUnit(picked.y())), 0.0f);
}

void FlowWidget::seedStreamline(float x, float y)
{
    // Without a velocity there is nothing to follow.
    if (hasVelocity())
        lines.trace(x, y);
}

bool FlowWidget::hasVelocity() const
{
    return dataset != nullptr && dataset->hasVelocity();
}

void FlowWidget::clearStreamlines()
{
    lines.clear();
    // A big field's texels for the lines take as much as its vector texture.
    std::vector<float>().swap(placementField);
}

void FlowWidget::setEulerRendering()
{
    lines.setMode(Euler);
}

void FlowWidget::setRK2Rendering()
{
    lines.setMode(RK2);
}

void FlowWidget::setEulerRK2Rendering()
{
    lines.setMode(EulerRK2);
}

void FlowWidget::setEulerStepSize(double val)
{
    lines.setEulerStepSize(float(val));
}

void FlowWidget::setRK2StepSize(double val)
{
    lines.setRK2StepSize(float(val));
}

// The placement settings wait for the next Calculate: lines already placed
// keep the settings they were made with.
void FlowWidget::setDSep(int val)
{
    lines.setDSep(val);
}

void FlowWidget::setDTest(int val)
{
    lines.setDTest(val);
}

void FlowWidget::setStepSize(int val)
{
    lines.setStepSize(val);
}

void FlowWidget::calculateStreamlines()
{
    if (!hasVelocity() || placementTexels() == nullptr)
        return;
    seedGenerator();
    const qint64 r1 = drawSeedCoordinate();
    const qint64 r2 = drawSeedCoordinate();
    // r / 32768 stays below 1, so the seed lies inside [0, W) x [0, H).
    const QPointF firstSeed(double(r2 * fieldWidth / 32768), double(r1 * fieldHeight / 32768));
    // A refused placement removes the lines placed before, as one that finds none would.
    if (placeEvenStreamlines(firstSeed) < 0)
        QMessageBox::warning(this, tr("Step Size too small!"),
                             tr("If Step Size is smaller than DSep*DTest no Streamlines will be generated!"),
                             QMessageBox::Ok, QMessageBox::NoButton);
}

int FlowWidget::placeEvenStreamlines(const QPointF &firstSeed)
{
    if (hasDataset() && !hasVelocity()) {
        std::cerr << "+ No streamlines: this dataset has no velocity." << std::endl;
        return -1;
    }
    if (!hasDataset() || placementTexels() == nullptr)
        return -1;
    const int placed = lines.place(lineTexels(), firstSeed);
    if (placed >= 0)
        std::cout << "- " << placed << " evenly spaced streamlines placed." << std::endl;
    if (placed == 0)
        std::cerr << "+ No evenly spaced streamline could be placed from " << firstSeed.x() << ","
                  << firstSeed.y() << ": the flow there is too slow or has no direction." << std::endl;
    return placed;
}

FieldLines::Channels FlowWidget::lineChannels() const
{
    return {dataset->getChannel(0), dataset->getChannel(1), dataset->isGeographic(), dataset->isPeriodic()};
}

FieldLines::Texels FlowWidget::lineTexels() const
{
    // Lines keep their true angles and spacing where rows and columns cover
    // different world lengths.
    return {placementField.empty() ? nullptr : placementField.data(), fieldWidth, fieldHeight,
            EvenStreamlines::rowScaleFor(framing.worldWidth(), framing.worldHeight(), fieldWidth, fieldHeight)};
}
