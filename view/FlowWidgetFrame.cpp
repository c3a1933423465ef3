#include "view/FlowWidget.h"

// TODO(render): frame drawing.

void FlowWidget::paintGL()
{
    // TODO(render)
}

void FlowWidget::drawFieldQuad()
{
    // TODO(render)
}
