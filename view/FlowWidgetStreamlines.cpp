// The streamline part of FlowWidget: clicks seed traced streamlines, the
// panel's button places evenly spaced ones. The logic lives in
// SeededStreamlines and EvenStreamlines; this file adds the GL picking, the
// random first seed and the warning dialog.

// GLEW must precede every other GL header.
#include <GL/glew.h>
#include <GL/glu.h>

#include "view/FlowWidget.h"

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
    makeCurrent();
    if (!hasDataset())
        return;
    const Vector3 picked = pickPoint(event->pos().x(), event->pos().y());
    seedStreamline(picked.x, picked.y);
}

Vector3 FlowWidget::pickPoint(int x, int y)
{
    QPointF picked;
    unprojectPixel(QPoint(x, y), true, picked);
    return Vector3(float(clampToUnit(picked.x())), float(clampToUnit(picked.y())), 0.0f);
}

bool FlowWidget::unprojectPixel(const QPoint &pixel, bool readDepth, QPointF &viewPoint)
{
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    const double windowX = pixel.x();
    const double windowY = double(viewport[3]) - pixel.y();
    GLfloat depth = 0.0f;
    if (readDepth)
        glReadPixels(pixel.x(), int(windowY), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);

    GLdouble objectX = 0.0;
    GLdouble objectY = 0.0;
    GLdouble objectZ = 0.0;
    const bool inverted = gluUnProject(windowX, windowY, depth, modelView, projection, viewport,
                                       &objectX, &objectY, &objectZ) == GL_TRUE;
    viewPoint = QPointF(objectX, objectY);
    return inverted;
}

void FlowWidget::seedStreamline(float x, float y)
{
    lines.trace(x, y);
}

void FlowWidget::clearStreamlines()
{
    lines.clear();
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
    if (!hasDataset() || vectorTexels == nullptr)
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
    if (!hasDataset() || vectorTexels == nullptr)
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
    return {dataset->getChannel(0), dataset->getChannel(1), dataset->getChannel(positionXSlot),
            dataset->getChannel(positionYSlot), dataset->isGeographic()};
}

FieldLines::Texels FlowWidget::lineTexels() const
{
    return {vectorTexels, fieldWidth, fieldHeight};
}
