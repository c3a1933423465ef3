/*
 * Shows fields on a raster by way of a mesh of their grid points. read() takes the points'
 * positions from the header and has either buildStructured() or buildReduced() lay out the mesh
 * nodes; both end in resample(), which makes the mesh and takes over its raster's axes. scatter()
 * later hands a field's values to the nodes and on to the raster, so it needs a read() that
 * succeeded. turnToEastNorth() works on values still in point order, with the angles
 * buildStructured() leaves behind.
 */
#include "formats/grib/GribMeshGrid.h"

#include "dataset/Mesh.h"
#include "dataset/ResampledMesh.h"
#include "formats/grib/GribHandle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

const double degree = 3.14159265358979323846 / 180.0;
// Larger grids are refused before anything is allocated.
const long largestGrid = 1L << 27;

// NaN fails the finite test, so points marked with it later count as having no position. The wide
// longitude limit lets values several turns off through, which near() brings back.
bool hasPosition(double lat, double lon)
{
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 1.0e4;
}

// lon moved by whole turns to within half a turn of reference.
double near(double lon, double reference)
{
    // near(350, 10) is 10 + remainder(340, 360) = 10 - 20 = -10.
    return reference + std::remainder(lon - reference, 360.0);
}

} // namespace

GribMeshGrid::GribMeshGrid() = default;
GribMeshGrid::~GribMeshGrid() = default;

bool GribMeshGrid::read(const GribHandle &handle, std::string &problem)
{
    std::string type;
    handle.getString("gridType", type);
    long count = 0;
    if (!handle.getLong("numberOfValues", count) || count < 4 || count > largestGrid) {
        problem = "its " + type + " grid has " + std::to_string(count) + " points; a grid needs at least 4 and at most 2^27.";
        return false;
    }
    std::vector<double> lats;
    std::vector<double> lons;
    if (!handle.getDoubles("latitudes", lats) || !handle.getDoubles("longitudes", lons)
        || lats.size() != static_cast<std::size_t>(count) || lons.size() != lats.size()) {
        problem = "its grid type '" + type + "' gives no positions for its points.";
        return false;
    }
    points = lats.size();
    std::vector<long> perRow;
    const bool reduced = handle.getLongs("pl", perRow) && !perRow.empty();
    return reduced ? buildReduced(lats, lons, problem) : buildStructured(handle, lats, lons, problem);
}

bool GribMeshGrid::buildStructured(const GribHandle &handle, std::vector<double> &lats, std::vector<double> &lons,
                                   std::string &problem)
{
    const long ni = handle.longOr("Ni", 0);
    const long nj = handle.longOr("Nj", 0);
    if (ni < 2 || nj < 2 || static_cast<std::size_t>(ni * nj) != points) {
        problem = "its grid of " + std::to_string(ni) + " x " + std::to_string(nj) + " points does not hold its "
                + std::to_string(points) + " values.";
        return false;
    }
    const bool jConsecutive = handle.longOr("jPointsAreConsecutive", 0) != 0;
    // The mesh's columns follow the direction in which consecutive points run: with Ni 3, Nj 2 and
    // j consecutive, the mesh has 2 columns and 3 rows, and node p is still point p.
    const int columns = static_cast<int>(jConsecutive ? nj : ni);
    const int rowCount = static_cast<int>(jConsecutive ? ni : nj);
    // ecCodes places the points of a space view off the Earth's disc at
    // (0, 0): only the one at the sub-satellite point truly lies there.
    std::string type;
    handle.getString("gridType", type);
    if (type == "space_view") {
        const double centreI = handle.doubleOr("Xp", 0.0) / 1000.0 - handle.doubleOr("Xo", 0.0);
        const double centreJ = handle.doubleOr("Yp", 0.0) / 1000.0 - handle.doubleOr("Yo", 0.0);
        // i and j are the point's place in the grid under either point order; a (0, 0) more than
        // one grid step from the centre becomes NaN and is masked out below.
        for (std::size_t p = 0; p < points; ++p) {
            const double i = static_cast<double>(jConsecutive ? p / static_cast<std::size_t>(nj) : p % static_cast<std::size_t>(ni));
            const double j = static_cast<double>(jConsecutive ? p % static_cast<std::size_t>(nj) : p / static_cast<std::size_t>(ni));
            if (lats[p] == 0.0 && lons[p] == 0.0 && std::hypot(i - centreI, j - centreJ) > 1.0)
                lats[p] = lons[p] = std::numeric_limits<double>::quiet_NaN();
        }
    }
    // A regional grid's longitudes continuous across the antimeridian or
    // Greenwich, around the longitude of its middle.
    double reference = std::numeric_limits<double>::quiet_NaN();
    const std::size_t middle = points / 2;
    // Starts at the middle and goes on, wrapping round, to the first point that has a position. If
    // none has, reference stays NaN, but then each point is masked and near() is not called.
    for (std::size_t k = 0; k < points && !std::isfinite(reference); ++k) {
        const std::size_t p = (middle + k) % points;
        if (hasPosition(lats[p], lons[p]))
            reference = std::remainder(lons[p], 360.0);   // Europe across Greenwich, not from 350 E on
    }
    std::vector<float> x(points);
    std::vector<float> y(points);
    std::vector<unsigned char> mask(points, 1);
    bool masked = false;
    for (std::size_t p = 0; p < points; ++p) {
        if (!hasPosition(lats[p], lons[p])) {
            x[p] = y[p] = std::numeric_limits<float>::quiet_NaN();
            mask[p] = 0;
            masked = true;
            continue;
        }
        // lons is changed as well as x, because the angles below come from its differences: around
        // -10, a point at 355 becomes -5 and lies next to one at 0, not 355 away.
        lons[p] = near(lons[p], reference);
        x[p] = static_cast<float>(lons[p]);
        y[p] = static_cast<float>(lats[p]);
    }
    // The direction of the grid's x axis at each point, from its neighbours
    // along x: grid-relative components turn by it.
    const bool iNegative = handle.longOr("iScansNegatively", 0) != 0;
    const std::size_t alongX = jConsecutive ? static_cast<std::size_t>(nj) : 1;
    angles.assign(points, 0.0f);
    for (std::size_t p = 0; p < points; ++p) {
        const std::size_t i = jConsecutive ? p / static_cast<std::size_t>(nj) : p % static_cast<std::size_t>(ni);
        const std::size_t last = static_cast<std::size_t>(ni - 1);
        const std::size_t from = i > 0 ? p - alongX : p;
        const std::size_t to = i < last ? p + alongX : p;
        if (!mask[from] || !mask[to] || from == to)
            continue;
        // A degree of longitude shrinks with the cosine of latitude: at 60 N, 2 degrees east and 1
        // degree north are equal lengths, giving an angle of 45 degrees.
        double east = (lons[to] - lons[from]) * std::cos(lats[p] * degree);
        double north = lats[to] - lats[from];
        if (iNegative) {
            east = -east;
            north = -north;
        }
        angles[p] = static_cast<float>(std::atan2(north, east));
    }
    if (!masked)
        mask.clear();
    return resample(std::move(x), std::move(y), {}, {}, columns, rowCount, std::move(mask), problem);
}

bool GribMeshGrid::buildReduced(std::vector<double> &lats, std::vector<double> &lons, std::string &problem)
{
    // Rows: runs of points on one latitude, in message order.
    std::vector<std::pair<std::size_t, std::size_t>> rowSpans;
    // Latitudes are compared exactly, so a row holds together only while its points carry the very
    // same value.
    for (std::size_t p = 0; p < points;) {
        std::size_t end = p + 1;
        while (end < points && lats[end] == lats[p])
            ++end;
        rowSpans.emplace_back(p, end);
        p = end;
    }
    if (rowSpans.size() < 2) {
        problem = "its reduced grid has fewer than two rows.";
        return false;
    }
    std::vector<float> x;
    std::vector<float> y;
    pointOfNode.clear();
    // Each row's nodes by increasing longitude, from its first point on; a
    // row that goes round the globe ends with its first node again, a turn on.
    std::vector<std::vector<int>> rowNodes;
    for (const auto &span : rowSpans) {
        std::vector<std::size_t> order(span.second - span.first);
        std::iota(order.begin(), order.end(), span.first);
        const double west = lons[span.first];
        // Brings the longitude into the turn that starts at west; the inner fmod can be negative,
        // hence the + 360. With west 10, a longitude of 5 gives -5, then 355, and becomes 365.
        for (std::size_t p : order)
            lons[p] = west + std::fmod(std::fmod(lons[p] - west, 360.0) + 360.0, 360.0);
        std::sort(order.begin(), order.end(), [&lons](std::size_t a, std::size_t b) { return lons[a] < lons[b]; });
        std::vector<int> nodes;
        for (std::size_t p : order) {
            nodes.push_back(static_cast<int>(x.size()));
            x.push_back(static_cast<float>(lons[p]));
            y.push_back(static_cast<float>(lats[p]));
            pointOfNode.push_back(static_cast<int>(p));
        }
        const std::size_t n = order.size();
        const double spacing = n > 1 ? 360.0 / static_cast<double>(n) : 360.0;
        // A row closes when its extent plus one even spacing makes about a full turn: 20 points
        // from 0 to 342 give 342 + 18 = 360, while 20 points from 0 to 38 give 56 and stay open.
        const double span360 = lons[order.back()] - lons[order.front()] + spacing;
        if (n > 1 && std::fabs(span360 - 360.0) < 0.5 * spacing) {
            nodes.push_back(static_cast<int>(x.size()));
            x.push_back(static_cast<float>(lons[order.front()] + 360.0));
            y.push_back(static_cast<float>(lats[order.front()]));
            pointOfNode.push_back(static_cast<int>(order.front()));
        }
        rowNodes.push_back(std::move(nodes));
    }
    // Triangles between neighbouring rows, advancing along whichever row's
    // next node lies further west.
    std::vector<int> starts{0};
    // starts holds where each cell begins in cellNodes, and the end of the last one: after two
    // triangles it is 0, 3, 6.
    std::vector<int> cellNodes;
    const auto triangle = [&](int a, int b, int c) {
        cellNodes.insert(cellNodes.end(), {a, b, c});
        starts.push_back(static_cast<int>(cellNodes.size()));
    };
    for (std::size_t r = 0; r + 1 < rowNodes.size(); ++r) {
        const std::vector<int> &a = rowNodes[r];
        const std::vector<int> &b = rowNodes[r + 1];
        if (a.size() < 1 || b.size() < 1 || a.size() + b.size() < 3)
            continue;
        // The lower row's longitudes near the upper row's start.
        std::size_t i = 0;
        std::size_t j = 0;
        // Rows of m and n nodes give m + n - 2 triangles, as each step uses up one node.
        while (i + 1 < a.size() || j + 1 < b.size()) {
            // When row b is used up, the loop condition guarantees that a has a next node. Equal
            // longitudes advance b.
            const bool advanceA = j + 1 >= b.size()
                || (i + 1 < a.size() && x[static_cast<std::size_t>(a[i + 1])] < x[static_cast<std::size_t>(b[j + 1])]);
            if (advanceA) {
                triangle(a[i], a[i + 1], b[j]);
                ++i;
            } else {
                // The corners are ordered so that both kinds of triangle wind the same way.
                triangle(a[i], b[j + 1], b[j]);
                ++j;
            }
        }
    }
    return resample(std::move(x), std::move(y), std::move(starts), std::move(cellNodes), 0, 0, {}, problem);
}

// A columns above 0 asks for a structured mesh, which needs no starts or cellNodes; 0 asks for a
// mesh of the given cells. An empty mask means no node is left out.
bool GribMeshGrid::resample(std::vector<float> x, std::vector<float> y, std::vector<int> starts,
                            std::vector<int> cellNodes, int columns, int rowCount, std::vector<unsigned char> mask,
                            std::string &problem)
{
    Mesh built;
    const bool set = columns > 0 ? built.setStructured(columns, rowCount, std::move(x), std::move(y), true)
                                 : built.setUnstructured(std::move(x), std::move(y), std::move(starts),
                                                         std::move(cellNodes), true);
    if (!set || (!mask.empty() && !built.setNodeMask(std::move(mask)))) {
        problem = "its grid cannot be made a mesh (" + built.problem() + ").";
        return false;
    }
    auto resampled = std::make_shared<ResampledMesh>(std::move(built));
    if (resampled->isEmpty()) {
        problem = "its grid's cells cover no area.";
        return false;
    }
    // These three members are set only after the last check, so a failed call leaves them as they
    // were.
    columnXs = resampled->raster().columnXs();
    rowYs = resampled->raster().rowYs();
    mesh = std::move(resampled);
    return true;
}

void GribMeshGrid::scatter(const double *values, std::size_t count, bool hasMissing, double missing,
                           float *target) const
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points past count become NaN, so a field shorter than the grid is not read beyond its end.
    const auto value = [&](std::size_t p) {
        return p >= count || (hasMissing && values[p] == missing) ? nan : static_cast<float>(values[p]);
    };
    thread_local std::vector<float> nodeValues;
    const std::size_t nodes = static_cast<std::size_t>(mesh->mesh().nodeCount());
    nodeValues.resize(nodes);
    // Without pointOfNode, node n is point n; with it, the node that closes a row takes the value
    // of the row's westernmost point.
    for (std::size_t n = 0; n < nodes; ++n)
        nodeValues[n] = value(pointOfNode.empty() ? n : static_cast<std::size_t>(pointOfNode[n]));
    mesh->gather(nodeValues.data(), Mesh::ValueLocation::Nodes, target, 1);
}

// Rotates each vector by its point's angle: at 90 degrees, (1, 0) along the grid becomes (0, 1),
// due north. Without angles, as after buildReduced() on a new object, the loop does nothing.
void GribMeshGrid::turnToEastNorth(double *u, double *v) const
{
    for (std::size_t p = 0; p < angles.size(); ++p) {
        const double c = std::cos(static_cast<double>(angles[p]));
        const double s = std::sin(static_cast<double>(angles[p]));
        const double along = u[p];
        const double across = v[p];
        u[p] = along * c - across * s;
        v[p] = along * s + across * c;
    }
}
