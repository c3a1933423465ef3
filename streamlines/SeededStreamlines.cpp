#include "streamlines/SeededStreamlines.h"

#include <algorithm>
#include <cmath>

#include "common/GeographicScale.h"
#include "dataset/DataChannel.h"
#include "dataset/GridGeometry.h"
#include "dataset/SampleCell.h"

namespace {

bool isFinite(const Vector3 &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double exactDistance(const Vector3 &a, const Vector3 &b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    const double dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Bound on the error of a single-precision distance between points of the
// unit square, with room to spare.
const double distanceRoundingMargin = 1e-6;

} // namespace

void SeededStreamlines::reset(DataChannel *velocityX, DataChannel *velocityY)
{
    useChannels(velocityX, velocityY);
    streamlineMode = Euler;
    eulerStepSize = 0.01f;
    rk2StepSize = 0.01f;
}

void SeededStreamlines::useChannels(DataChannel *velocityX, DataChannel *velocityY)
{
    velocityXChannel = velocityX;
    velocityYChannel = velocityY;
    velocityMissing = hasMissingValue(velocityX) || hasMissingValue(velocityY);
    clear();
    tracing = false;
}

void SeededStreamlines::clear()
{
    eulerPointList.clear();
    rk2PointList.clear();
    eulerLineStartList = {0};
    rk2LineStartList = {0};
}

void SeededStreamlines::seedStreamline(float x, float y)
{
    if (!hasChannels())
        return;
    switch (streamlineMode) {
    case Euler:
        traceEuler(x, y, eulerStepSize);
        break;
    case RK2:
        traceRK2(x, y, rk2StepSize);
        break;
    case EulerRK2:
        traceEuler(x, y, eulerStepSize);
        traceRK2(x, y, rk2StepSize);
        break;
    default:
        break;
    }
}

void SeededStreamlines::traceEuler(float x, float y, float h)
{
    trace(x, y, h, EulerFamily);
}

void SeededStreamlines::traceRK2(float x, float y, float h)
{
    trace(x, y, h, RK2Family);
}

void SeededStreamlines::trace(float x, float y, float h, Family family)
{
    // A zero step would never move the point; such a trace is refused.
    if (!hasChannels() || h == 0.0f || !std::isfinite(h))
        return;
    QVector<Vector3> &linePoints = points(family);
    QVector<int> &starts = lineStarts(family);
    if (starts.isEmpty())
        starts.append(linePoints.size());

    const Vector3 first = grid().denormalisePosition(Vector3(x, 1.0f - y, 0.0f));
    // No line starts in missing data: the click leaves an empty line.
    if (missingAt(first)) {
        starts.append(linePoints.size());
        return;
    }
    tracing = true;
    Vector3 velocity = sampleVelocity(first);
    const int limit = halfPointLimit(h);

    pathFamily = family;
    linePathLength.clear();
    traceHalf(first, velocity, h, family, limit);
    tracing = true;
    std::reverse(linePoints.begin() + starts.last(), linePoints.end());
    measureLinePath(family);
    traceHalf(first, velocity, -h, family, limit);

    starts.append(linePoints.size());
    tracing = false;
}

void SeededStreamlines::traceHalf(Vector3 cur, Vector3 &V, float h, Family family, int limit)
{
    // Negating h is exact, so h * V * (-1) and (-h) * V are the same float.
    QVector<Vector3> &linePoints = points(family);
    int stored = 0;
    Vector3 n = toView(cur);
    bool atEdge = false;    // cur is the edge of missing data: the last point
    while (tracing) {
        if (!isFinite(n))
            break;
        if (!atEdge && missingAt(cur))
            break;
        tracing = !streamlineEnds(n, family);
        const Vector3 previous = linePoints.isEmpty() ? Vector3() : linePoints.last();
        linePathLength.append(pathLengthTo(linePathLength.size(), previous, n));
        linePoints.append(n);
        if (atEdge)
            break;
        if (!(V.length() > 0.0001f))    // also catches a velocity that is not a number
            tracing = false;
        if (++stored >= limit)
            tracing = false;
        const Vector3 next = advance(cur, V, h, family);
        // A step too small to move the particle would repeat it, possibly forever.
        // The world position decides: on a grid with large coordinates a slow
        // step still moves it while its single-precision view point, normalised
        // to the unit square, stays the same.
        if (next.x == cur.x && next.y == cur.y && next.z == cur.z)
            tracing = false;
        if (tracing && isFinite(next) && missingAt(next)) {
            cur = edgeOfData(cur, next);
            atEdge = true;
            n = toView(cur);
            continue;
        }
        cur = next;
        n = toView(cur);
    }
}

Vector3 SeededStreamlines::advance(const Vector3 &cur, Vector3 &V, float h, Family family)
{
    V = sampleVelocity(cur);
    const Vector3 direction = planeVelocity(cur, V);
    if (family == EulerFamily)
        return cur + direction * h;
    const Vector3 middle = cur + (direction * h) / 2.0f;
    const Vector3 midpointVelocity = sampleVelocity(middle);
    // A midpoint in missing data has no direction; the start's leads up to the edge.
    if (std::isnan(midpointVelocity.x) || std::isnan(midpointVelocity.y))
        return cur + direction * h;
    return cur + planeVelocity(middle, midpointVelocity) * h;
}

Vector3 SeededStreamlines::planeVelocity(const Vector3 &world, const Vector3 &velocity) const
{
    if (!geographic)
        return velocity;
    return Vector3(velocity.x * GeographicScale::eastwardFactor(double(world.y)), velocity.y, velocity.z);
}

bool SeededStreamlines::hasMissingValue(const DataChannel *channel)
{
    if (channel == nullptr)
        return false;
    const int count = channel->getValueCount();
    for (int node = 0; node < count; ++node) {
        if (std::isnan(channel->getValue(node)))
            return true;
    }
    return false;
}

bool SeededStreamlines::missingAt(const Vector3 &position) const
{
    const Vector3 world = inField(position);
    // Most fields miss nothing: then no step pays for the node search.
    if (!velocityMissing)
        return false;
    const GridGeometry *grid = &this->grid();
    if (grid->getNodeCount() == 0)
        return false;
    // The nearest of the found node and its neighbours to the left and below.
    const int found = grid->findNode(world);
    int column = grid->getColumn(found);
    int row = grid->getRow(found);
    if (column > 0) {
        const float here = grid->getPositionX(grid->getIndex(column, row));
        const float before = grid->getPositionX(grid->getIndex(column - 1, row));
        if (std::fabs(world.x - before) < std::fabs(here - world.x))
            --column;
    }
    if (row > 0) {
        const float here = grid->getPositionY(grid->getIndex(column, row));
        const float before = grid->getPositionY(grid->getIndex(column, row - 1));
        if (std::fabs(world.y - before) < std::fabs(here - world.y))
            --row;
    }
    const int node = grid->getIndex(column, row);
    return std::isnan(velocityXChannel->getValue(node)) || std::isnan(velocityYChannel->getValue(node));
}

Vector3 SeededStreamlines::edgeOfData(Vector3 present, Vector3 missing) const
{
    // Halving the step 12 times puts the end within step / 4096 of the edge.
    for (int k = 0; k < 12; ++k) {
        const Vector3 middle = (present + missing) * 0.5f;
        if (missingAt(middle))
            missing = middle;
        else
            present = middle;
    }
    return present;
}

bool SeededStreamlines::streamlineEnds(const Vector3 &point, int family) const
{
    // Written as "not inside" so that a coordinate that is not a number ends
    // the line. Around a globe a line leaves only at the poles.
    const bool across = periodic ? std::isfinite(point.x) : point.x >= 0.0f && point.x <= 1.0f;
    if (!(across && point.y >= 0.0f && point.y <= 1.0f))
        return true;
    const QVector<Vector3> &linePoints = points(family);
    const int last = linePoints.size() - 1;
    if (last <= 0)
        return false;
    const QVector<int> &starts = lineStarts(family);
    const int lineStart = starts.isEmpty() ? 0 : starts.last();
    const float stepDistance = linePoints[last].distance(point);
    // No point is closer than 0: a step too slow to move the view point ends
    // nothing, and a long creep through such steps costs no scan.
    if (stepDistance == 0.0f)
        return false;
    const bool pathKnown = pathFamily == family && linePathLength.size() == last - lineStart + 1;
    // Along the line from L[j] to L[k] no point is closer to n than
    // |L[k] - n| - (path length from L[j] to L[k]): the points that bound
    // cannot bring under the step distance are passed over unread. The
    // margin keeps that exact for single-precision distances.
    const double enough = double(stepDistance) + distanceRoundingMargin;
    int k = last - 5;
    while (k > lineStart) {
        if (linePoints[k].distance(point) < stepDistance)
            return true;
        const double slack = pathKnown ? exactDistance(linePoints[k], point) - enough : 0.0;
        if (slack > 0.0)
            k = lastPointBefore(lineStart, k, linePathLength[k - lineStart] - slack);
        else
            --k;
    }
    return false;
}

int SeededStreamlines::lastPointBefore(int lineStart, int k, double pathLength) const
{
    // Largest j < k with path length up to L[j] at most pathLength; lineStart when none.
    const auto begin = linePathLength.constBegin();
    const auto found = std::upper_bound(begin, begin + (k - lineStart), pathLength);
    return lineStart + int(found - begin) - 1;
}

void SeededStreamlines::measureLinePath(Family family)
{
    const QVector<Vector3> &linePoints = points(family);
    const int lineStart = lineStarts(family).last();
    linePathLength.clear();
    for (int k = lineStart; k < linePoints.size(); ++k)
        linePathLength.append(pathLengthTo(k - lineStart, k > 0 ? linePoints[k - 1] : Vector3(), linePoints[k]));
}

double SeededStreamlines::pathLengthTo(int index, const Vector3 &previous, const Vector3 &point) const
{
    // The first point of a line takes no part in the loop test, and it may lie
    // far outside (the end of the reversed downstream half): the path is
    // measured from the second point on, where all points lie in the unit square.
    if (index <= 1)
        return 0.0;
    return linePathLength[index - 1] + exactDistance(previous, point);
}

Vector3 SeededStreamlines::sampleVelocity(const Vector3 &position) const
{
    const GridGeometry &nodes = grid();
    const Vector3 p = inField(position);
    // Beyond an edge (an RK2 midpoint, a point about to end its half) the
    // search and the clamped fractions give the edge's velocity.
    int corners[4];
    float weights[4];
    SampleCell::weighBilinear(nodes, p, corners, weights);
    return Vector3(SampleCell::sample(*velocityXChannel, corners, weights),
                   SampleCell::sample(*velocityYChannel, corners, weights), 0.0f);
}

int SeededStreamlines::halfPointLimit(float h) const
{
    const int maxLimit = 1 << 16;
    if (!hasChannels())
        return maxLimit;
    const GridGeometry *grid = &this->grid();
    const double floorLimit = 4.0 * (double(grid->getWidth()) + grid->getHeight());

    const Vector3 &gridExtent = grid->getExtent();
    const double extent = std::max(std::fabs(double(gridExtent.x)), std::fabs(double(gridExtent.y)));
    auto largest = [](DataChannel *channel) {
        return std::max(std::fabs(double(channel->getMin())), std::fabs(double(channel->getMax())));
    };
    const double topSpeed = std::hypot(largest(velocityXChannel), largest(velocityYChannel));
    const double crossingSteps = extent / (std::fabs(double(h)) * topSpeed);

    double limit = floorLimit * crossingSteps;
    if (!(limit >= floorLimit))     // also when the speed or extent is zero or not a number
        limit = floorLimit;
    return int(std::min(limit, double(maxLimit)));
}

Vector3 SeededStreamlines::toView(const Vector3 &world) const
{
    Vector3 n = grid().normalisePosition(world);
    n.y = 1.0f - n.y;
    return n;
}

Vector3 SeededStreamlines::inField(const Vector3 &world) const
{
    if (!periodic)
        return world;
    const float west = grid().getMin().x;
    const float turn = grid().getMax().x - west;
    if (!(turn > 0.0f) || (world.x >= west && world.x <= west + turn))
        return world;
    return Vector3(world.x - turn * std::floor((world.x - west) / turn), world.y, world.z);
}

const GridGeometry &SeededStreamlines::grid() const
{
    return *velocityXChannel->getGrid();
}

QVector<Vector3> &SeededStreamlines::points(Family family)
{
    return family == EulerFamily ? eulerPointList : rk2PointList;
}

QVector<int> &SeededStreamlines::lineStarts(Family family)
{
    return family == EulerFamily ? eulerLineStartList : rk2LineStartList;
}

const QVector<Vector3> &SeededStreamlines::points(int family) const
{
    return family == EulerFamily ? eulerPointList : rk2PointList;
}

const QVector<int> &SeededStreamlines::lineStarts(int family) const
{
    return family == EulerFamily ? eulerLineStartList : rk2LineStartList;
}
