#pragma once

#include <QVector>
#include <utility>

#include "common/Vector3.h"
#include "streamlines/CellCache.h"
#include "streamlines/StreamlineMode.h"

class DataChannel;

// Streamlines traced from a clicked point through the velocity channels of a
// dataset, with explicit Euler, midpoint Runge-Kutta (RK2) or both. Each trace
// runs downstream, then upstream, and the halves are joined into one line.
// Points are stored in view coordinates. Needs no GL.
//
// (Interface sketch: the streamline work completes and documents it.)
class SeededStreamlines
{
public:
    // Per-dataset reset: takes the channels, zeroes the cell cache, empties both
    // families (line starts {0}), mode Euler, both step sizes 0.01.
    void reset(DataChannel *velocityX, DataChannel *velocityY,
               DataChannel *positionX, DataChannel *positionY);
    bool hasChannels() const { return velocityXChannel != nullptr; }

    void setMode(int mode) { streamlineMode = mode; }
    int mode() const { return streamlineMode; }
    void setEulerStepSize(float h) { eulerStepSize = h; }
    void setRK2StepSize(float h) { rk2StepSize = h; }
    float getEulerStepSize() const { return eulerStepSize; }
    float getRK2StepSize() const { return rk2StepSize; }

    // Traces from view point (x, y) with the integrator(s) of the current mode.
    void seedStreamline(float x, float y);
    // Removes every line of both families.
    void clear();

    const QVector<Vector3> &eulerPoints() const { return eulerPointList; }
    const QVector<int> &eulerLineStarts() const { return eulerLineStartList; }
    const QVector<Vector3> &rk2Points() const { return rk2PointList; }
    const QVector<int> &rk2LineStarts() const { return rk2LineStartList; }

private:
    int streamlineMode = Euler;
    float eulerStepSize = 0.01f;
    float rk2StepSize = 0.01f;
    bool tracing = false;
    DataChannel *velocityXChannel = nullptr;
    DataChannel *velocityYChannel = nullptr;
    DataChannel *positionXChannel = nullptr;
    DataChannel *positionYChannel = nullptr;
    CellCache cellCache;
    QVector<Vector3> eulerPointList;
    QVector<int> eulerLineStartList;
    QVector<Vector3> rk2PointList;
    QVector<int> rk2LineStartList;
};
