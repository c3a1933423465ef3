#pragma once

#include "common/Vector3.h"

// The interpolation block of seeded tracing: world positions (x, y, 0) of four
// corner nodes and the velocities (vx, vy, 0) at the same nodes.
struct CellCache
{
    Vector3 P0, P1, P2, P3;
    Vector3 V0, V1, V2, V3;
};
