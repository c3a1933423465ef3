// New values in the channels of the dataset shown (another timestep): the
// textures are built again from them and the streamlines follow the new
// field. New ranges only rebuild the textures, whose values are normalised
// to them.
#include "view/FlowWidget.h"

#include "dataset/Dataset.h"

void FlowWidget::channelsChanged()
{
    if (!hasDataset())
        return;
    rebuildFieldTextures();
    if (lines.hasPlacement())
        placementTexels();
    lines.valuesChanged(lineChannels(), lineTexels());
}

void FlowWidget::channelRangesChanged()
{
    if (hasDataset())
        rebuildFieldTextures();
}

void FlowWidget::rebuildFieldTextures()
{
    makeCurrent();
    textureProgressShown = false;
    buildFieldTextures(shownEntry());
    textureProgressShown = true;
    pictureChanged();
}
