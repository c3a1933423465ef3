#pragma once

#include <QVector>
#include <utility>

#include "common/Vector3.h"
#include "streamlines/StreamlineMode.h"

class DataChannel;
class GridGeometry;

// Streamlines traced from a clicked point through the velocity channels of a
// dataset, with explicit Euler, midpoint Runge-Kutta (RK2) or both. Needs no GL.
//
// A trace starts at the clicked point P1, runs downstream from P1 and then
// upstream from P1 again; the reversed downstream half and the upstream half
// form one polyline that runs from the downstream end through P1 (stored twice
// when the downstream half stored anything) to the upstream end.
//
// Integration runs in world coordinates with step h (one step moves by
// h x velocity, world units); velocities are sampled as the picture, the
// read-out and the evenly spaced lines sample them (SampleCell::weighBilinear:
// bilinear in the cell around the point, exact at the nodes), so a line
// follows the field the picture shows. Stored points are in view
// coordinates: the unit square, view point (x, y) being the normalised grid
// point (x, 1 - y), z the normalised z.
//
// A half ends when its point leaves the unit square (that point is still
// stored), when it comes back closer to an earlier point of its line than to
// its predecessor (the loop test of streamlineEnds), or when the velocity at
// the start of a step is 0.0001 or less. So that every trace ends in
// bounded time, a half also ends when a position or velocity is not finite
// (the non-finite point is not stored), when a step leaves the world position
// unchanged, or when it reaches halfPointLimit() points.
// A step size of zero or one that is not finite traces nothing.
//
// Missing data (a velocity component that is not a number): a point lies in
// it when its nearest node has no velocity. A click there traces an empty line,
// and a half ends at the edge of the missing area: its last point lies on
// that edge (found by halving the step that entered it). A cell with missing
// corners is sampled as the picture samples it (SampleCell::sampleAroundMissing:
// its present corners share the weight), so that the steps up to the edge
// follow the data beside it; a midpoint of RK2 that falls into the missing
// area takes the direction at the start of its step.
//
// Maps: on a geographic dataset (x longitude, y latitude, both in degrees)
// a velocity (u, v) moves the point along (u / cos(y), v) (GeographicScale);
// the speed test reads (u, v) as the file holds it.
class SeededStreamlines
{
public:
    // Per-dataset reset: useChannels, then mode Euler and both step sizes 0.01.
    void reset(DataChannel *velocityX, DataChannel *velocityY);
    // New channels, or new values in them: takes the channels and empties
    // both families (line starts {0}); the mode and the step sizes stay.
    // Both channels lie on one grid, which the samples take the nodes' positions from.
    void useChannels(DataChannel *velocityX, DataChannel *velocityY);
    bool hasChannels() const { return velocityXChannel != nullptr; }
    // x and y are longitude and latitude in degrees; reset() keeps it.
    void setGeographic(bool value) { geographic = value; }
    // The grid closes the circle of longitudes (its last column is its first
    // a turn on): a line that crosses the seam goes on at the other side,
    // its points continuing beyond the unit square's left or right side
    // (view x outside 0 ... 1) rather than jumping back. reset() keeps it.
    void setPeriodic(bool value) { periodic = value; }
    // The nearest node of world position p has no velocity.
    bool missingAt(const Vector3 &world) const;

    void setMode(int mode) { streamlineMode = mode; }
    int mode() const { return streamlineMode; }
    // World units per unit of velocity; default 0.01.
    void setEulerStepSize(float h) { eulerStepSize = h; }
    void setRK2StepSize(float h) { rk2StepSize = h; }
    float getEulerStepSize() const { return eulerStepSize; }
    float getRK2StepSize() const { return rk2StepSize; }

    // Traces from view point (x, y) with the integrator(s) of the current mode:
    // Euler, RK2, or Euler then RK2 (one new line in each family). Any other
    // mode, or no channels yet, traces nothing.
    void seedStreamline(float x, float y);
    // Removes every line of both families.
    void clear();

    // Points of all lines of a family, in view coordinates. Line k is
    // points[starts[k] .. starts[k + 1]); starts holds one entry more than the
    // family has lines, the last one equal to the point count.
    const QVector<Vector3> &eulerPoints() const { return eulerPointList; }
    const QVector<int> &eulerLineStarts() const { return eulerLineStartList; }
    const QVector<Vector3> &rk2Points() const { return rk2PointList; }
    const QVector<int> &rk2LineStarts() const { return rk2LineStartList; }

    // One full line from view point (x, y) with step h (world units), appended
    // to the Euler (family 0) or RK2 (family 1) lists.
    void traceEuler(float x, float y, float h);
    void traceRK2(float x, float y, float h);

    // Stop test for candidate point n (view coordinates) of the line being
    // traced in the given family (0 Euler, 1 RK2): n lies outside the unit
    // square (or is not a number), or an earlier point of the line other than
    // its first and the four before the last is closer to n than the last is.
    // During a trace the scan passes over points that the path length between
    // them shows cannot be that close; the answer is that of reading them all.
    bool streamlineEnds(const Vector3 &point, int family) const;

    // Velocity at world position p (raw world velocity, z = 0), sampled by
    // SampleCell::weighBilinear; beyond the grid's edges the edge's velocity.
    // NaN components where the nearest node has no velocity.
    Vector3 sampleVelocity(const Vector3 &p) const;
    // True while the current half of a trace may continue.
    bool isTracing() const { return tracing; }

    // Largest number of points one half of a trace with step h may store:
    // 4 x (grid width + height) x the number of steps a particle at the
    // field's top speed needs to cross the grid's larger extent, at least
    // 4 x (width + height) and at most 65536. An ordinary line ends long
    // before; a line that creeps by the least step its coordinates can take
    // gets there.
    int halfPointLimit(float h) const;

private:
    enum Family { EulerFamily = 0, RK2Family = 1 };

    void trace(float x, float y, float h, Family family);
    // Integrates from cur with step h (negative upstream) until the half ends;
    // V is the velocity of the last sample and carries over to the next half.
    void traceHalf(Vector3 cur, Vector3 &V, float h, Family family, int limit);
    // Path lengths of the line being traced, for the loop test.
    void measureLinePath(Family family);
    // Path length up to point index of the line being traced, reached from previous.
    double pathLengthTo(int index, const Vector3 &previous, const Vector3 &point) const;
    int lastPointBefore(int lineStart, int k, double pathLength) const;
    // One integration step from cur; returns the new position.
    Vector3 advance(const Vector3 &cur, Vector3 &V, float h, Family family);
    Vector3 toView(const Vector3 &world) const;
    // world on a periodic grid taken into the grid's turn; world itself otherwise.
    Vector3 inField(const Vector3 &world) const;
    // The direction a velocity sampled at world moves the point (maps: see above).
    Vector3 planeVelocity(const Vector3 &world, const Vector3 &velocity) const;
    // The point nearest to the missing area on the segment from present
    // towards missing, to within 1/4096 of the segment.
    Vector3 edgeOfData(Vector3 present, Vector3 missing) const;
    static bool hasMissingValue(const DataChannel *channel);
    const GridGeometry &grid() const;
    QVector<Vector3> &points(Family family);
    QVector<int> &lineStarts(Family family);
    const QVector<Vector3> &points(int family) const;
    const QVector<int> &lineStarts(int family) const;

    int streamlineMode = Euler;
    float eulerStepSize = 0.01f;        // world units
    float rk2StepSize = 0.01f;          // world units
    bool tracing = false;
    bool geographic = false;
    bool periodic = false;
    bool velocityMissing = false;       // a velocity channel holds a value that is not a number
    DataChannel *velocityXChannel = nullptr;    // not owned
    DataChannel *velocityYChannel = nullptr;
    // linePathLength[i]: path length (view units, double) from the second point
    // of the line being traced in pathFamily to its point i (0 for i <= 1).
    QVector<double> linePathLength;
    int pathFamily = -1;
    QVector<Vector3> eulerPointList;
    QVector<int> eulerLineStartList;
    QVector<Vector3> rk2PointList;
    QVector<int> rk2LineStartList;
};
