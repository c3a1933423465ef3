#include "view/FlowWidget.h"

// TODO(render): field textures.

void FlowWidget::loadData(Dataset *newDataset)
{
    // TODO(render)
    (void)newDataset;
}

void FlowWidget::buildFieldTextures()
{
    // TODO(render)
}

void FlowWidget::loadTransferTexture(const float *table)
{
    // TODO(render)
    (void)table;
}

void FlowWidget::setCurrentChannelTexture(int val)
{
    // TODO(render)
    (void)val;
}
