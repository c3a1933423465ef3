/*
 * Keeps clicked and evenly spaced streamlines together with the inputs that made them. A click or
 * a placement records its settings before it computes; new values replay those records on the new
 * channels and texels, while a new dataset or a clear drops them. Whoever changes the lines calls
 * notify() last, so the callback finds them complete.
 */
#include "view/FieldLines.h"

#include <utility>

#include "streamlines/StreamlineMode.h"

FieldLines::FieldLines(std::function<void()> changed)
    : changed(std::move(changed))
{
}

void FieldLines::notify()
{
    // Calling an empty std::function throws, and the constructor's default is empty.
    if (changed)
        changed();
}

void FieldLines::newDataset(const Channels &channels)
{
    seededLines.reset(channels.velocityX, channels.velocityY);
    seededLines.setGeographic(channels.geographic);
    seededLines.setPeriodic(channels.periodic);
    evenLines.setPeriodic(channels.periodic);
    evenLines.clear();
    clickedSeeds.clear();
    placed = false;
    notify();
}

void FieldLines::valuesChanged(const Channels &channels, const Texels &field)
{
    if (!clickedSeeds.isEmpty()) {
        // The settings for the next click stay.
        seededLines.useChannels(channels.velocityX, channels.velocityY);
        for (const ClickedSeed &seed : std::as_const(clickedSeeds)) {
            // An EulerRK2 seed passes both tests and is traced twice, each time with that
            // integrator's recorded step.
            if (seed.mode == Euler || seed.mode == EulerRK2)
                seededLines.traceEuler(seed.x, seed.y, seed.eulerStepSize);
            if (seed.mode == RK2 || seed.mode == EulerRK2)
                seededLines.traceRK2(seed.x, seed.y, seed.rk2StepSize);
        }
    }
    if (placed)
        placeRecorded(field);
    if (!clickedSeeds.isEmpty() || placed)
        notify();
}

void FieldLines::trace(float x, float y)
{
    if (!seededLines.hasChannels())
        return;
    clickedSeeds.append({x, y, seededLines.mode(), seededLines.getEulerStepSize(), seededLines.getRK2StepSize()});
    seededLines.seedStreamline(x, y);
    notify();
}

int FieldLines::place(const Texels &field, QPointF firstSeed)
{
    // Recorded even if the settings are then refused; placed stays false in that case, so
    // valuesChanged() does not replay them.
    made.firstSeed = firstSeed;
    made.settings = panel;
    made.mode = seededLines.mode();
    placed = placeRecorded(field);
    notify();
    return placed ? drawableEvenLines() : -1;
}

bool FieldLines::placeRecorded(const Texels &field)
{
    evenLines.setSpacing(made.settings.dSep, made.settings.dTest, made.settings.stepSize);
    evenLines.setRowScale(field.rowScale);
    if (!evenLines.prepare(field.width, field.height))
        return false;
    evenLines.place(field.texels, field.width, field.height, made.mode, made.firstSeed);
    return true;
}

void FieldLines::clear()
{
    seededLines.clear();
    evenLines.clear();
    clickedSeeds.clear();
    placed = false;
    notify();
}

int FieldLines::drawableEvenLines() const
{
    int drawable = 0;
    // A single point has no segment to draw, so lines of 1, 2 and 7 points count as 2.
    for (const QVector<QPointF> &line : evenLines.lines())
        drawable += line.size() >= 2 ? 1 : 0;
    return drawable;
}
