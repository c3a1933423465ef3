#include "app/ControlAreaScroll.h"

#include <algorithm>

namespace {

// What a window manager's title bar and frame take beyond the window's own size.
const int titleBarAllowance = 40;
const int frameAllowance = 8;

} // namespace

ControlAreaScroll ControlAreaScroll::forArea(const QSize &area, const QSize &design, int barExtent)
{
    ControlAreaScroll scroll;
    scroll.visible = area;
    // Each bar takes room from the other direction, which may call for the other bar.
    for (int pass = 0; pass < 2; ++pass) {
        scroll.horizontal = scroll.visible.width() < design.width();
        scroll.vertical = scroll.visible.height() < design.height();
        scroll.visible = QSize(area.width() - (scroll.vertical ? barExtent : 0),
                               area.height() - (scroll.horizontal ? barExtent : 0));
    }
    scroll.horizontal = scroll.visible.width() < design.width();
    scroll.vertical = scroll.visible.height() < design.height();
    scroll.range = QSize(std::max(0, design.width() - scroll.visible.width()),
                         std::max(0, design.height() - scroll.visible.height()));
    return scroll;
}

QSize fittedWindowSize(const QSize &preferred, const QSize &available)
{
    return QSize(std::max(1, std::min(preferred.width(), available.width() - frameAllowance)),
                 std::max(1, std::min(preferred.height(), available.height() - titleBarAllowance)));
}
