#pragma once

class FlowWidget;
class TimeSeries;

// Lets the view show what the time series shows: the texels the loader's
// worker computed for a timestep read ahead go with its new values (the view
// then only normalises and uploads them), new values rebuild the textures and
// redo the lines (and the read-out names their timestep's time), new ranges
// only recolour, and a channel the view chooses is the one the series reads
// from then on. The program and the benchmark
// wire a series to the view through this one function, so the benchmark
// times what the program does.
void followTimeSeries(TimeSeries &series, FlowWidget &view);
