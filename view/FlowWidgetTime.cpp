// New values in the channels of the dataset shown (another timestep, other
// ranges): the textures are built again from them and the streamlines follow
// the new field.
#include "view/FlowWidget.h"

#include "dataset/Dataset.h"

void FlowWidget::channelsChanged()
{
    if (!hasDataset())
        return;
    makeCurrent();
    const int shownEntry = dataTextures.indexOf(currentDataTexture);
    textureProgressShown = false;
    buildFieldTextures();
    textureProgressShown = true;
    if (shownEntry >= 0 && shownEntry < dataTextures.size())
        currentDataTexture = dataTextures[shownEntry];
    retraceClickedStreamlines();
    replaceEvenStreamlines();
    pictureChanged();
}

void FlowWidget::retraceClickedStreamlines()
{
    if (clickedSeeds.isEmpty())
        return;
    // The reset drops the cached cell, whose velocities belong to the old
    // values; the panel's integrator and step sizes stay.
    const int mode = seeded.mode();
    const float eulerStep = seeded.getEulerStepSize();
    const float rk2Step = seeded.getRK2StepSize();
    seeded.reset(dataset->getChannel(0), dataset->getChannel(1),
                 dataset->getChannel(positionXSlot), dataset->getChannel(positionYSlot));
    seeded.setMode(mode);
    seeded.setEulerStepSize(eulerStep);
    seeded.setRK2StepSize(rk2Step);
    for (const ClickedSeed &seed : clickedSeeds) {
        if (seed.mode == Euler || seed.mode == EulerRK2)
            seeded.traceEuler(seed.x, seed.y, seed.eulerStepSize);
        if (seed.mode == RK2 || seed.mode == EulerRK2)
            seeded.traceRK2(seed.x, seed.y, seed.rk2StepSize);
    }
}

void FlowWidget::replaceEvenStreamlines()
{
    if (!evenPlaced || placementTexels() == nullptr)
        return;
    even.place(placementTexels(), fieldWidth, fieldHeight, evenMode, evenFirstSeed);
}

void FlowWidget::forgetStreamlineSeeds()
{
    clickedSeeds.clear();
    evenPlaced = false;
}
