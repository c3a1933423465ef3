// The streamline part of FlowWidget: clicks seed traced streamlines, the
// panel's button places evenly spaced ones. The logic lives in
// SeededStreamlines and EvenStreamlines; this file adds the GL picking, the
// random first seed and the warning dialog.

// GLEW must precede every other GL header.
#include <GL/glew.h>
#include <GL/glu.h>

#include "view/FlowWidget.h"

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
        panning = true;
        panFrom = event->pos();
        return;
    }
    if (event->button() != Qt::LeftButton || !hasDataset())
        return;
    makeCurrent();
    const Vector3 picked = pickPoint(event->pos().x(), event->pos().y());
    seedStreamline(picked.x, picked.y);
}

void FlowWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (panning && (event->buttons() & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton)) == 0)
        panning = false;
    QGLWidget::mouseReleaseEvent(event);
}

Vector3 FlowWidget::pickPoint(int x, int y)
{
    framing.setViewport(width(), height());
    const QPointF picked = framing.pixelToView(x, y);
    return Vector3(float(clampToUnit(picked.x())), float(clampToUnit(picked.y())), 0.0f);
}

void FlowWidget::seedStreamline(float x, float y)
{
    makeCurrent();
    if (seeded.hasChannels())
        clickedSeeds.append({x, y, seeded.mode(), seeded.getEulerStepSize(), seeded.getRK2StepSize()});
    seeded.seedStreamline(x, y);
    pictureChanged();
}

void FlowWidget::clearStreamlines()
{
    seeded.clear();
    even.clear();
    forgetStreamlineSeeds();
    pictureChanged();
}

void FlowWidget::setEulerRendering()
{
    seeded.setMode(Euler);
}

void FlowWidget::setRK2Rendering()
{
    seeded.setMode(RK2);
}

void FlowWidget::setEulerRK2Rendering()
{
    seeded.setMode(EulerRK2);
}

void FlowWidget::setEulerStepSize(double val)
{
    seeded.setEulerStepSize(float(val));
}

void FlowWidget::setRK2StepSize(double val)
{
    seeded.setRK2StepSize(float(val));
}

void FlowWidget::setDSep(int val)
{
    even.setDSep(val);
}

void FlowWidget::setDTest(int val)
{
    even.setDTest(val);
}

void FlowWidget::setStepSize(int val)
{
    even.setStepSize(val);
}

void FlowWidget::calculateStreamlines()
{
    if (!hasDataset() || placementTexels() == nullptr)
        return;
    const bool placeable = even.prepare(fieldWidth, fieldHeight);
    // prepare has removed the lines; the warning's own event loop shows frames.
    pictureChanged();
    if (!placeable) {
        QMessageBox::warning(this, tr("Step Size too small!"),
                             tr("If Step Size is smaller than DSep*DTest no Streamlines will be generated!"),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    seedGenerator();
    const qint64 r1 = drawSeedCoordinate();
    const qint64 r2 = drawSeedCoordinate();
    const QPointF firstSeed(double(r2 * fieldWidth / 32767), double(r1 * fieldHeight / 32767));
    placeEvenStreamlines(firstSeed);
}

bool FlowWidget::placeEvenStreamlines(const QPointF &firstSeed)
{
    if (!hasDataset() || placementTexels() == nullptr)
        return false;
    const bool placed = even.place(placementTexels(), fieldWidth, fieldHeight, seeded.mode(), firstSeed);
    evenPlaced = true;
    evenFirstSeed = firstSeed;
    evenMode = seeded.mode();
    pictureChanged();
    return placed;
}
