/*
 * Lays one mesh cell out in a plane, then decides for each position whether the cell holds it and
 * which values it mixes there. A successful lay must come before weigh, which only reads the
 * members lay filled. Both use the same projection, so points and corners can be compared.
 * Weighing checks the box, looks for an exact node match, then inverts a bilinear map for four
 * nodes or walks a fan of triangles otherwise.
 */
#include "dataset/CellShape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double degrees = 3.14159265358979323846 / 180.0;
// How far outside its unit square or triangle a point may lie and still
// belong to a cell, in the cell's own coordinates: rounding must not leave
// a point on a shared edge outside both cells.
constexpr double edgeTolerance = 1e-6;
// A latitude this close to ±90 is a pole.
constexpr double poleLatitude = 90.0 - 1e-6;

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

double clampUnit(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

bool withinUnit(double v)
{
    return v >= -edgeTolerance && v <= 1.0 + edgeTolerance;
}

// Longitude x moved by whole turns to within half a turn of reference.
double nearLongitude(double x, double reference)
{
    // With x -179 and reference 179 the quotient rounds to 1 and the result is 181, two degrees
    // away instead of 358.
    return x + 360.0 * std::round((reference - x) / 360.0);
}

} // namespace

// Returning false can leave the members half replaced, so the shape must not be weighed until a
// later call succeeds.
bool CellShape::lay(const Mesh &mesh, int cell, bool honourMasks)
{
    cellIndex = cell;
    if (honourMasks && mesh.cellExcluded(cell))
        return false;
    count = mesh.cellNodes(cell, nodeIndices);
    const std::vector<float> &xs = mesh.x();
    const std::vector<float> &ys = mesh.y();
    for (int k = 0; k < count; ++k) {
        worldX[k] = xs[size_t(nodeIndices[k])];
        worldY[k] = ys[size_t(nodeIndices[k])];
        if (!std::isfinite(worldX[k]) || !std::isfinite(worldY[k]))
            return false;
    }
    layout = Plane::Flat;
    geographic = mesh.isGeographic();
    if (geographic && !layGeographic())
        return false;
    // The polar branch has already filled the corners and the x range, so only a flat cell takes
    // them from its world positions.
    if (layout == Plane::Flat) {
        for (int k = 0; k < count; ++k) {
            cornerX[k] = worldX[k];
            cornerY[k] = worldY[k];
        }
        boxMinX = *std::min_element(worldX, worldX + count);
        boxMaxX = *std::max_element(worldX, worldX + count);
    }
    boxMinY = *std::min_element(worldY, worldY + count);
    boxMaxY = *std::max_element(worldY, worldY + count);
    // The nodes around a pole may all lie at latitude 80, yet the cell reaches the pole; without
    // this the box test would refuse a point at 85.
    if (layout == Plane::NorthPolar)
        boxMaxY = 90.0;
    else if (layout == Plane::SouthPolar)
        boxMinY = -90.0;

    // A cell that spans no area holds no point.
    double area = 0.0;
    double extent = 0.0;
    // Cross products fanned from corner 0 add up to twice the signed area, so either winding
    // works. A unit square gives area 2 and extent 2, against a limit of 4e-12 below.
    for (int k = 0; k < count; ++k) {
        const int next = (k + 1) % count;
        area += cross(cornerX[k] - cornerX[0], cornerY[k] - cornerY[0], cornerX[next] - cornerX[0],
                      cornerY[next] - cornerY[0]);
        extent = std::max(extent, std::abs(cornerX[k] - cornerX[0]) + std::abs(cornerY[k] - cornerY[0]));
    }
    if (!(std::abs(area) > 1e-12 * extent * extent))
        return false;
    valueIndex = mesh.cellValueIndex(cell);
    return true;
}

bool CellShape::layGeographic()
{
    // Every longitude within half a turn of the first node's; the turns the
    // boundary makes around a pole, from the steps between its nodes.
    double turning = 0.0;
    bool onPole = false;
    for (int k = 0; k < count; ++k) {
        if (std::abs(worldY[k]) > 90.0 + 1e-3)
            return false;
        worldY[k] = std::max(-90.0, std::min(90.0, worldY[k]));
        if (std::abs(worldY[k]) >= poleLatitude)
            onPole = true;
        if (k > 0)
            worldX[k] = nearLongitude(worldX[k], worldX[0]);
    }
    for (int k = 0; k < count; ++k) {
        const int next = (k + 1) % count;
        const double step = worldX[next] - worldX[k];
        // Each step is cut to its shortest way round. Nodes at 0, 120 and 240 degrees make three
        // steps of 120, in total 360, while a cell beside the pole comes back to 0; the threshold
        // of 180 parts the two.
        turning += step - 360.0 * std::round(step / 360.0);
    }
    const bool aroundPole = std::abs(turning) > 180.0;
    if (!aroundPole && !onPole)
        return true;
    double latitudes = 0.0;
    for (int k = 0; k < count; ++k)
        latitudes += worldY[k];
    layout = latitudes >= 0.0 ? Plane::NorthPolar : Plane::SouthPolar;
    for (int k = 0; k < count; ++k)
        toPlane(worldX[k], worldY[k], cornerX[k], cornerY[k]);
    boxMinX = -180.0;
    boxMaxX = 180.0;
    return true;
}

void CellShape::toPlane(double x, double y, double &px, double &py) const
{
    if (layout == Plane::Flat) {
        px = x;
        py = y;
        return;
    }
    // The radius is the angle from the pole: in the north, latitude 80 at longitude 90 lands on
    // (0, 10), and at the pole itself the longitude drops out.
    const double radius = layout == Plane::NorthPolar ? 90.0 - y : 90.0 + y;
    px = radius * std::cos(x * degrees);
    py = radius * std::sin(x * degrees);
}

bool CellShape::invertBilinear(const double *qx, const double *qy, double px, double py, double &s, double &t)
{
    const double ex = qx[1] - qx[0], ey = qy[1] - qy[0];
    const double fx = qx[3] - qx[0], fy = qy[3] - qy[0];
    const double gx = qx[0] - qx[1] + qx[2] - qx[3], gy = qy[0] - qy[1] + qy[2] - qy[3];
    const double hx = px - qx[0], hy = py - qy[0];
    // p - p0 = s (e + t g) + t f; crossing with e + t g leaves a quadratic in t.
    const double qa = cross(fx, fy, gx, gy);
    // For a parallelogram g is zero, so qa vanishes, the equation is linear and only the root qc /
    // q remains.
    const double qb = cross(fx, fy, ex, ey) - cross(hx, hy, gx, gy);
    const double qc = -cross(hx, hy, ex, ey);
    double discriminant = qb * qb - 4.0 * qa * qc;
    if (discriminant < 0.0) {
        if (discriminant < -1e-12 * qb * qb)
            return false;
        discriminant = 0.0;
    }
    // Giving the square root the sign of qb avoids subtracting nearly equal numbers; the solutions
    // are then qc / q and q / qa.
    const double q = -0.5 * (qb + std::copysign(std::sqrt(discriminant), qb));
    double roots[2];
    int rootCount = 0;
    if (q != 0.0)
        roots[rootCount++] = qc / q;
    if (qa != 0.0)
        roots[rootCount++] = q / qa;
    for (int r = 0; r < rootCount; ++r) {
        const double tr = roots[r];
        if (!withinUnit(tr))
            continue;
        const double dx = ex + tr * gx, dy = ey + tr * gy;
        const double length = dx * dx + dy * dy;
        const double rx = hx - tr * fx, ry = hy - tr * fy;
        // Projects what is left of the point onto the edge direction at this t; an edge shrunk to
        // a point takes 0 instead of dividing by zero.
        const double sr = length > 0.0 ? (rx * dx + ry * dy) / length : 0.0;
        if (!withinUnit(sr))
            continue;
        // The point must lie on the map at (s, t), not only on its line.
        const double sc = clampUnit(sr), tc = clampUnit(tr);
        const double mx = (1 - sc) * (1 - tc) * qx[0] + sc * (1 - tc) * qx[1] + sc * tc * qx[2] + (1 - sc) * tc * qx[3];
        const double my = (1 - sc) * (1 - tc) * qy[0] + sc * (1 - tc) * qy[1] + sc * tc * qy[2] + (1 - sc) * tc * qy[3];
        const double scale = std::abs(ex) + std::abs(ey) + std::abs(fx) + std::abs(fy) + std::abs(gx) + std::abs(gy);
        if (std::abs(mx - px) + std::abs(my - py) > 1e-5 * scale)
            continue;
        s = sc;
        t = tc;
        return true;
    }
    return false;
}

bool CellShape::barycentric(const double *tx, const double *ty, double px, double py, double &w1, double &w2)
{
    const double ax = tx[1] - tx[0], ay = ty[1] - ty[0];
    const double bx = tx[2] - tx[0], by = ty[2] - ty[0];
    const double area = cross(ax, ay, bx, by);
    if (area == 0.0)
        return false;
    const double hx = px - tx[0], hy = py - ty[0];
    // In the triangle (0, 0), (4, 0), (0, 2) the point (1, 1) has area 8, u = 2 / 8 and v = 4 / 8,
    // leaving 0.25 for corner 0.
    const double u = cross(hx, hy, bx, by) / area;
    const double v = cross(ax, ay, hx, hy) / area;
    if (!(u >= -edgeTolerance && v >= -edgeTolerance && u + v <= 1.0 + edgeTolerance))
        return false;
    w1 = clampUnit(u);
    w2 = clampUnit(v);
    // Clamping can leave the sum just above 1, which would make corner 0's weight negative.
    if (w1 + w2 > 1.0) {
        const double sum = w1 + w2;
        w1 /= sum;
        w2 /= sum;
    }
    return true;
}

void CellShape::fillNodeSample(int k, double a, double b, MeshSample &sample) const
{
    sample.cell = cellIndex;
    if (count == 4) {
        const double w[4] = {(1 - a) * (1 - b), a * (1 - b), a * b, (1 - a) * b};
        sample.count = 4;
        for (int c = 0; c < 4; ++c) {
            sample.indices[c] = nodeIndices[c];
            sample.weights[c] = w[c];
        }
        return;
    }
    // A triangle, or fan triangle k (nodes 0, k + 1, k + 2) of a polygon.
    sample.count = 3;
    sample.indices[0] = nodeIndices[0];
    sample.indices[1] = nodeIndices[k + 1];
    sample.indices[2] = nodeIndices[k + 2];
    sample.weights[0] = std::max(0.0, 1.0 - a - b);
    sample.weights[1] = a;
    sample.weights[2] = b;
}

// Writes sample only when it returns true, but a and b may have changed even when it returns
// false.
bool CellShape::weigh(double x, double y, Mesh::ValueLocation location, MeshSample &sample, double &a,
                      double &b) const
{
    if (geographic && layout == Plane::Flat)
        x = nearLongitude(x, worldX[0]);
    const double marginY = edgeTolerance * (boxMaxY - boxMinY);
    if (!(y >= boxMinY - marginY && y <= boxMaxY + marginY))
        return false;
    const double marginX = edgeTolerance * (boxMaxX - boxMinX);
    if (layout == Plane::Flat && !(x >= boxMinX - marginX && x <= boxMaxX + marginX))
        return false;

    // On a node: that node alone.
    int onNode = -1;
    for (int k = 0; k < count && onNode < 0; ++k) {
        // At a pole longitude has no meaning, so in a polar layout a node there matches whatever x
        // is given.
        if (y == worldY[k] && (x == worldX[k] || (layout != Plane::Flat && std::abs(y) >= poleLatitude)))
            onNode = k;
    }
    int fan = 0;
    if (onNode >= 0) {
        if (count == 4) {
            a = (onNode == 1 || onNode == 2) ? 1.0 : 0.0;
            b = (onNode == 2 || onNode == 3) ? 1.0 : 0.0;
        } else if (onNode == 0) {
            a = b = 0.0;
        } else {
            // The last node starts no triangle of its own. With five nodes, node 3 is the second
            // corner of fan triangle 2 (a = 1) and node 4 its third (b = 1).
            fan = std::min(onNode - 1, count - 3);
            a = onNode == fan + 1 ? 1.0 : 0.0;
            b = onNode == fan + 2 ? 1.0 : 0.0;
        }
    } else {
        double px, py;
        toPlane(x, y, px, py);
        if (count == 4) {
            if (!invertBilinear(cornerX, cornerY, px, py, a, b))
                return false;
        } else {
            bool inside = false;
            for (fan = 0; fan + 2 < count && !inside; ++fan) {
                const double tx[3] = {cornerX[0], cornerX[fan + 1], cornerX[fan + 2]};
                const double ty[3] = {cornerY[0], cornerY[fan + 1], cornerY[fan + 2]};
                inside = barycentric(tx, ty, px, py, a, b);
            }
            if (!inside)
                return false;
            // The loop steps fan once more after the triangle that matched, so a hit in triangle 0
            // leaves 1 here.
            --fan;
        }
    }
    if (location == Mesh::ValueLocation::Cells) {
        if (valueIndex < 0)
            return false;
        sample.cell = cellIndex;
        sample.count = 1;
        sample.indices[0] = valueIndex;
        sample.weights[0] = 1.0;
    } else if (onNode >= 0) {
        sample.cell = cellIndex;
        sample.count = 1;
        sample.indices[0] = nodeIndices[onNode];
        sample.weights[0] = 1.0;
    } else {
        // Needs the plain weight, so it runs before a is packed with the fan number; fan 2 with a
        // = 1 then becomes 2.999.
        fillNodeSample(fan, a, b, sample);
    }
    // The plan keeps the fan triangle in a's whole part (ResamplingPlan).
    if (count > 4)
        a = fan + a * fanWeightScale;
    return true;
}
