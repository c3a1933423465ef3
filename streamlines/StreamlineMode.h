#pragma once

// Integrator of clicked streamlines and direction rule of evenly spaced ones.
enum StreamlineMode : int
{
    Euler = 0,
    RK2 = 1,
    EulerRK2 = 2
};
