/*
 * Turns a VTK data set into a two-dimensional mesh and carries array values over to it. choose
 * decides from the first data set whether it is flat, one cell thick or to be cut; planeOf gives
 * the set to work on, buildMesh makes the mesh from it, and values fills its nodes or cells. They
 * must run in that order, because each relies on members set before it. buildMesh records which
 * point or cell each mesh node or cell came from, and an empty record means the numbering is
 * unchanged. rectilinearAxes uses none of that state.
 */
#include "formats/vtk/VtkPlane.h"

#include "dataset/LargeArrays.h"

#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkCutter.h>
#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkMatrix3x3.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRectilinearGrid.h>
#include <vtkStructuredGrid.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// z differences below this share of the data set's extent are none.
const double flatness = 1e-6;

// The standard library has no hash for a pair. Lookups still compare both doubles exactly, so only
// points with identical x and y meet.
struct PairHash
{
    std::size_t operator()(const std::pair<double, double> &p) const
    {
        return std::hash<double>()(p.first) * 31u ^ std::hash<double>()(p.second);
    }
};

// Node counts along x, y, z of a structured data set; false for any other.
bool structuredDimensions(vtkDataSet *set, int dims[3])
{
    if (vtkImageData *image = vtkImageData::SafeDownCast(set)) {
        image->GetDimensions(dims);
        return true;
    }
    if (vtkRectilinearGrid *grid = vtkRectilinearGrid::SafeDownCast(set)) {
        grid->GetDimensions(dims);
        return true;
    }
    if (vtkStructuredGrid *grid = vtkStructuredGrid::SafeDownCast(set)) {
        grid->GetDimensions(dims);
        return true;
    }
    return false;
}

// Room for count elements in values, in huge pages touched on several
// threads where the array is large: on this kind of virtual machine a fresh
// page costs more to fault in than the values written to it.
template <typename T>
void reserveLarge(std::vector<T> &values, std::size_t count)
{
    // A vector that already has the room is left alone, so its pages are not touched again.
    if (values.capacity() >= count)
        return;
    values.reserve(count);
    // The advice has to come before the touching, as it is the first touch that brings the pages
    // in. The vector's size is unchanged; callers still resize or assign.
    if (count * sizeof(T) >= largeArrayBytes) {
        adviseHugePages(values.data(), count * sizeof(T));
        touchPagesInParallel(values.data(), count * sizeof(T));
    }
}

// x and y of every point of set.
void pointsXY(vtkDataSet *set, std::vector<float> &x, std::vector<float> &y)
{
    const vtkIdType count = set->GetNumberOfPoints();
    reserveLarge(x, std::size_t(count));
    reserveLarge(y, std::size_t(count));
    x.resize(std::size_t(count));
    y.resize(std::size_t(count));
    vtkPointSet *points = vtkPointSet::SafeDownCast(set);
    // Null for image data and rectilinear grids, whose points are implied by origin and spacing or
    // by axes.
    vtkDataArray *coordinates = points && points->GetPoints() ? points->GetPoints()->GetData() : nullptr;
    const auto copy = [&](const auto *xyz) {
        // Coordinates lie as x, y, z triples, hence the stride of three; z is skipped.
        for (vtkIdType p = 0; p < count; ++p) {
            x[std::size_t(p)] = float(xyz[3 * p]);
            y[std::size_t(p)] = float(xyz[3 * p + 1]);
        }
    };
    if (coordinates && coordinates->GetNumberOfComponents() == 3 && coordinates->GetDataType() == VTK_FLOAT)
        copy(static_cast<const float *>(coordinates->GetVoidPointer(0)));
    else if (coordinates && coordinates->GetNumberOfComponents() == 3 && coordinates->GetDataType() == VTK_DOUBLE)
        copy(static_cast<const double *>(coordinates->GetVoidPointer(0)));
    else {
        // Implicit points and other number types go through GetPoint, slower but valid for any
        // data set.
        for (vtkIdType p = 0; p < count; ++p) {
            double point[3];
            set->GetPoint(p, point);
            x[std::size_t(p)] = float(point[0]);
            y[std::size_t(p)] = float(point[1]);
        }
    }
}

} // namespace

bool VtkPlane::choose(vtkDataSet *first, int level, std::string &problem)
{
    double bounds[6];
    first->GetBounds(bounds);
    zLow = bounds[4];
    zHigh = bounds[5];
    const double extent = std::max({bounds[1] - bounds[0], bounds[3] - bounds[2], zHigh - zLow});
    // The tolerance grows with the largest extent or the largest absolute z, whichever is greater.
    // For a 100 by 50 domain near z = 0 it is 0.0001, so z from 0 to 0.00005 is flat, while 0 to
    // 0.1 goes on to the test for thinness.
    const double tolerance = flatness * std::max(extent, std::max(std::fabs(zLow), std::fabs(zHigh)));
    form = Shape::Flat;
    if (zHigh - zLow > tolerance) {
        // One cell thick: every point on the front or the back.
        bool thin = true;
        const vtkIdType points = first->GetNumberOfPoints();
        // A single point strictly between front and back ends the loop and makes the shape a cut.
        for (vtkIdType p = 0; p < points && thin; ++p) {
            const double z = first->GetPoint(p)[2];
            thin = std::fabs(z - zLow) <= tolerance || std::fabs(z - zHigh) <= tolerance;
        }
        form = thin ? Shape::MidPlane : Shape::Cut;
    }
    const int levels = levelCount();
    // Level 0 is accepted for a data set without levels, so a caller need not know the shape
    // beforehand.
    if (level != 0 && levels == 0) {
        problem = "it is a single plane, with no level for --level " + std::to_string(level);
        return false;
    }
    // Taking at least 1 lets level 0 pass when there are no levels; the check above has already
    // refused the others in that case.
    if (level < 0 || level >= std::max(levels, 1)) {
        problem = "level " + std::to_string(level) + " is not one of its " + std::to_string(levels)
                + " cutting planes (0 to " + std::to_string(levels - 1) + ")";
        return false;
    }
    // Set only on success, whereas the shape and z range above have changed even when the level is
    // refused.
    shown = level;
    return true;
}

double VtkPlane::levelZ(int level) const
{
    // Levels lie in the middle of cutLevels equal slabs, so none falls on the lowest or highest z.
    // If there were 5 slabs over z from 0 to 10, level 0 would be at 1 and level 4 at 9.
    return zLow + (level + 0.5) * (zHigh - zLow) / cutLevels;
}

vtkSmartPointer<vtkDataSet> VtkPlane::planeOf(vtkDataSet *set) const
{
    // The same data set is handed back, not a copy; the smart pointer adds a reference to it.
    if (form != Shape::Cut)
        return vtkSmartPointer<vtkDataSet>(set);
    vtkNew<vtkPlane> plane;
    plane->SetOrigin(0.0, 0.0, levelZ(shown));
    plane->SetNormal(0.0, 0.0, 1.0);
    vtkNew<vtkCutter> cutter;
    cutter->SetCutFunction(plane);
    cutter->SetInputData(set);
    // Polygons as the cut makes them; the mesh takes any polygon.
    cutter->GenerateTrianglesOff();
    cutter->Update();
    // The returned pointer holds its own reference, which keeps the output alive after the cutter
    // is gone.
    return vtkSmartPointer<vtkDataSet>(cutter->GetOutput());
}

bool VtkPlane::rectilinearAxes(vtkDataSet *plane, std::vector<float> &xs, std::vector<float> &ys)
{
    int dims[3] = {0, 0, 0};
    if (vtkImageData *image = vtkImageData::SafeDownCast(plane)) {
        image->GetDimensions(dims);
        vtkMatrix3x3 *direction = image->GetDirectionMatrix();
        // A turned image is refused because its rows and columns no longer run along x and y. At
        // least two nodes are needed each way, and exactly one layer in z.
        if (dims[2] != 1 || dims[0] < 2 || dims[1] < 2 || (direction && !direction->IsIdentity()))
            return false;
        double origin[3];
        double spacing[3];
        image->GetOrigin(origin);
        image->GetSpacing(spacing);
        // The origin belongs to index 0, not to the first node held. With extent 5 to 9, origin 0
        // and spacing 0.5, the x axis runs from 2.5 to 4.5.
        const int extent0 = image->GetExtent()[0];
        const int extent2 = image->GetExtent()[2];
        // Written as a negation so that NaN is refused along with zero and negative spacing.
        if (!(spacing[0] > 0.0) || !(spacing[1] > 0.0))
            return false;
        xs.resize(std::size_t(dims[0]));
        ys.resize(std::size_t(dims[1]));
        for (int i = 0; i < dims[0]; ++i)
            xs[std::size_t(i)] = float(origin[0] + (extent0 + i) * spacing[0]);
        for (int j = 0; j < dims[1]; ++j)
            ys[std::size_t(j)] = float(origin[1] + (extent2 + j) * spacing[1]);
    } else if (vtkRectilinearGrid *grid = vtkRectilinearGrid::SafeDownCast(plane)) {
        grid->GetDimensions(dims);
        if (dims[2] != 1 || dims[0] < 2 || dims[1] < 2)
            return false;
        xs.resize(std::size_t(dims[0]));
        ys.resize(std::size_t(dims[1]));
        for (int i = 0; i < dims[0]; ++i)
            xs[std::size_t(i)] = float(grid->GetXCoordinates()->GetComponent(i, 0));
        for (int j = 0; j < dims[1]; ++j)
            ys[std::size_t(j)] = float(grid->GetYCoordinates()->GetComponent(j, 0));
    } else {
        return false;
    }
    // Checked after narrowing to float, where distinct doubles can become equal: 100000000 and
    // 100000001 are the same float. On a false return the axes may already have been filled.
    for (std::size_t k = 1; k < xs.size(); ++k) {
        if (!(xs[k] > xs[k - 1]))
            return false;
    }
    for (std::size_t k = 1; k < ys.size(); ++k) {
        if (!(ys[k] > ys[k - 1]))
            return false;
    }
    return true;
}

bool VtkPlane::buildMesh(vtkDataSet *plane, Mesh &mesh, std::string &problem)
{
    // Left over from an earlier mesh, these would redirect values to the wrong points and cells.
    nodeSource.clear();
    nodePartner.clear();
    cellSource.clear();
    planePoints = plane->GetNumberOfPoints();
    planeCells = plane->GetNumberOfCells();
    // The limit of 2^30 keeps every point and cell number within an int, to which they are cast
    // below.
    if (planePoints > vtkIdType(1) << 30 || planeCells > vtkIdType(1) << 30) {
        problem = "its mesh of " + std::to_string(planePoints) + " points is too large";
        return false;
    }
    int dims[3] = {0, 0, 0};
    // Only a flat set may take this shortcut. The source records stay empty, so values reads
    // points and cells under their own numbers.
    if (form == Shape::Flat && structuredDimensions(plane, dims) && dims[2] == 1 && dims[0] >= 2 && dims[1] >= 2) {
        // Point and cell order of a structured data set are the mesh's.
        std::vector<float> x;
        std::vector<float> y;
        pointsXY(plane, x, y);
        if (!mesh.setStructured(dims[0], dims[1], std::move(x), std::move(y), false)) {
            problem = "its grid cannot be used (" + mesh.problem() + ")";
            return false;
        }
        return true;
    }

    std::vector<float> x;
    std::vector<float> y;
    // Cell c owns the nodes from starts[c] up to starts[c + 1]: a triangle followed by a
    // quadrilateral gives 0, 3, 7.
    std::vector<int> starts{0};
    std::vector<int> nodes;
    bool sameCells = false;     // every cell of the plane is a mesh cell of the same number
    vtkNew<vtkIdList> ids;
    if (form == Shape::MidPlane) {
        // Front nodes are the mesh's nodes; the back node at the same x and y is each one's partner.
        const double tolerance = flatness * std::max(1.0, zHigh - zLow) + (zHigh - zLow) * 1e-3;
        // Mesh node of each point, or -1 for a point that is not on the front.
        std::vector<int> meshNode(std::size_t(planePoints), -1);
        std::unordered_map<std::pair<double, double>, int, PairHash> frontAt;
        for (vtkIdType p = 0; p < planePoints; ++p) {
            double point[3];
            plane->GetPoint(p, point);
            if (std::fabs(point[2] - zLow) > tolerance)
                continue;
            meshNode[std::size_t(p)] = int(nodeSource.size());
            // emplace keeps the first node at a position. A second front point there still becomes
            // a mesh node, but no back point is matched to it.
            frontAt.emplace(std::make_pair(point[0], point[1]), int(nodeSource.size()));
            nodeSource.push_back(p);
            x.push_back(float(point[0]));
            y.push_back(float(point[1]));
        }
        // Each node begins as its own partner, so one without a back point at exactly the same x
        // and y simply yields its front value.
        nodePartner = nodeSource;
        for (vtkIdType p = 0; p < planePoints; ++p) {
            if (meshNode[std::size_t(p)] >= 0)
                continue;
            double point[3];
            plane->GetPoint(p, point);
            const auto front = frontAt.find(std::make_pair(point[0], point[1]));
            if (front != frontAt.end())
                nodePartner[std::size_t(front->second)] = p;
        }
        // The front nodes of one cell, each with its angle about their centre.
        std::vector<std::pair<double, int>> around;
        for (vtkIdType c = 0; c < planeCells; ++c) {
            plane->GetCellPoints(c, ids);
            around.clear();
            double cx = 0.0;
            double cy = 0.0;
            for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) {
                const int n = meshNode[std::size_t(ids->GetId(k))];
                // Back points have no mesh node and are passed over, and a node that a collapsed
                // cell repeats is taken once, so it does not weigh twice in the centre.
                if (n < 0 || std::find_if(around.begin(), around.end(), [n](const std::pair<double, int> &e) {
                                 return e.second == n;
                             }) != around.end())
                    continue;
                around.emplace_back(0.0, n);
                cx += x[std::size_t(n)];
                cy += y[std::size_t(n)];
            }
            // A cell touching the front in only a point or an edge has no face there and gives no
            // mesh cell; cellSource records the gap.
            if (around.size() < 3 || around.size() > std::size_t(Mesh::maxCellNodes))
                continue;
            cx /= double(around.size());
            cy /= double(around.size());
            // The face's nodes in order around it (faces of a thin mesh are convex).
            for (auto &entry : around)
                entry.first = std::atan2(y[std::size_t(entry.second)] - cy, x[std::size_t(entry.second)] - cx);
            // Ascending angles run counter-clockwise. Corners (0,0), (1,0), (0,1), (1,1) about
            // (0.5,0.5) have angles -135, -45, 135 and 45 degrees, giving the order (0,0), (1,0),
            // (1,1), (0,1).
            std::sort(around.begin(), around.end());
            for (const auto &entry : around)
                nodes.push_back(entry.second);
            starts.push_back(int(nodes.size()));
            cellSource.push_back(c);
        }
    } else {
        // Here every point of the plane becomes the mesh node of the same number, used by a cell
        // or not, so nodeSource stays empty.
        pointsXY(plane, x, y);
        // Appends the mesh cells made from one VTK cell, and for each of them the number of that
        // cell. The corners may be 32 or 64 bits wide.
        const auto add = [&](vtkIdType cell, int type, vtkIdType count, const auto *corners) {
            const std::size_t before = starts.size();
            // VTK lists a quadratic cell's corners before its other nodes, so taking the first
            // three or four gives the straight-sided cell.
            const auto take = [&](int taken) {
                for (int k = 0; k < taken; ++k)
                    nodes.push_back(int(corners[k]));
                starts.push_back(int(nodes.size()));
            };
            switch (type) {
            case VTK_TRIANGLE:
            case VTK_QUADRATIC_TRIANGLE:
            case VTK_BIQUADRATIC_TRIANGLE:
                if (count >= 3)
                    take(3);
                break;
            case VTK_QUAD:
            case VTK_QUADRATIC_QUAD:
            case VTK_BIQUADRATIC_QUAD:
            case VTK_QUADRATIC_LINEAR_QUAD:
                if (count >= 4)
                    take(4);
                break;
            case VTK_PIXEL:
                if (count == 4) {
                    // A pixel's corners run row by row, not around it.
                    nodes.insert(nodes.end(), {int(corners[0]), int(corners[1]), int(corners[3]), int(corners[2])});
                    starts.push_back(int(nodes.size()));
                }
                break;
            case VTK_POLYGON:
                if (count >= 3 && count <= Mesh::maxCellNodes)
                    take(int(count));
                break;
            case VTK_TRIANGLE_STRIP:
                // A strip of 5 points gives 3 triangles: 0-1-2, 1-2-3 and 2-3-4. Each records the
                // same source cell, which is why this case returns before the single record below.
                for (vtkIdType k = 0; k + 2 < count; ++k) {
                    nodes.insert(nodes.end(), {int(corners[k]), int(corners[k + 1]), int(corners[k + 2])});
                    starts.push_back(int(nodes.size()));
                    cellSource.push_back(cell);
                }
                return;
            default:
                break;   // points, lines and 3-D cells have no area in the plane
            }
            // Compared with the count at the start, so a cell that was skipped leaves no record
            // and the two lists stay in step.
            if (starts.size() > before)
                cellSource.push_back(cell);
        };
        starts.reserve(std::size_t(planeCells) + 1);
        cellSource.reserve(std::size_t(planeCells));
        vtkUnstructuredGrid *grid = vtkUnstructuredGrid::SafeDownCast(plane);
        vtkPolyData *poly = vtkPolyData::SafeDownCast(plane);
        if (grid && grid->GetCells() && grid->GetCellTypesArray()) {
            // Straight from the grid's arrays: a virtual call per cell costs more than VTK's read.
            vtkCellArray *cells = grid->GetCells();
            const unsigned char *types = grid->GetCellTypesArray()->GetPointer(0);
            // The offsets hold one entry more than there are cells, the last being the length of
            // the connectivity.
            const auto walk = [&](const auto *offsets, const auto *connectivity) {
                // Cells that are all triangles, quadrilaterals or polygons are the mesh's as they stand.
                bool whole = true;
                // The node count is checked along with the type, since the direct copy passes on
                // whatever the arrays contain.
                for (vtkIdType c = 0; c < planeCells && whole; ++c) {
                    const vtkIdType count = vtkIdType(offsets[c + 1] - offsets[c]);
                    whole = (types[c] == VTK_TRIANGLE && count == 3) || (types[c] == VTK_QUAD && count == 4)
                         || (types[c] == VTK_POLYGON && count >= 3 && count <= Mesh::maxCellNodes);
                }
                if (whole) {
                    reserveLarge(starts, std::size_t(planeCells) + 1);
                    reserveLarge(nodes, std::size_t(offsets[planeCells]));
                    // VTK's offsets have the same layout as starts, beginning with 0, so both
                    // arrays are copied unchanged apart from narrowing to int.
                    starts.assign(offsets, offsets + planeCells + 1);
                    nodes.assign(connectivity, connectivity + offsets[planeCells]);
                    // cellSource is left empty in this case, so the flag tells the check below
                    // that cells were taken.
                    sameCells = true;
                    return;
                }
                nodes.reserve(std::size_t(offsets[planeCells]));
                for (vtkIdType c = 0; c < planeCells; ++c)
                    add(c, types[c], vtkIdType(offsets[c + 1] - offsets[c]), connectivity + offsets[c]);
            };
            if (cells->IsStorage64Bit())
                walk(cells->GetOffsetsArray64()->GetPointer(0), cells->GetConnectivityArray64()->GetPointer(0));
            else
                walk(cells->GetOffsetsArray32()->GetPointer(0), cells->GetConnectivityArray32()->GetPointer(0));
        } else {
            // Poly data can lend a pointer to its corners, while other types copy them into ids,
            // which the next pass overwrites; add therefore uses them at once.
            for (vtkIdType c = 0; c < planeCells; ++c) {
                vtkIdType count = 0;
                const vtkIdType *corners = nullptr;
                if (poly) {
                    poly->GetCellPoints(c, count, corners);
                } else {
                    plane->GetCellPoints(c, ids);
                    count = ids->GetNumberOfIds();
                    corners = ids->GetPointer(0);
                }
                add(c, plane->GetCellType(c), count, corners);
            }
        }
    }
    // An empty cellSource normally means that no cell was kept, for instance when the set holds
    // only lines or solid cells.
    if (cellSource.empty() && !sameCells) {
        problem = form == Shape::Cut ? "its cut at z = " + std::to_string(levelZ(shown)) + " holds no cells"
                                     : std::string("it holds no cells with an area in the x-y plane");
        return false;
    }
    if (!mesh.setUnstructured(std::move(x), std::move(y), std::move(starts), std::move(nodes), false)) {
        problem = "its mesh cannot be used (" + mesh.problem() + ")";
        return false;
    }
    // Equal counts do not prove equal numbering: a line, a strip of two triangles and a triangle
    // give the sources 1, 1, 2, which is three entries for three cells. A record of 0, 1, 2 is
    // dropped, and values then reads directly.
    bool identity = vtkIdType(cellSource.size()) == planeCells;
    for (std::size_t c = 0; identity && c < cellSource.size(); ++c)
        identity = cellSource[c] == vtkIdType(c);
    if (identity)
        cellSource.clear();
    return true;
}

bool VtkPlane::fits(vtkDataSet *plane) const
{
    // Compares only the counts stored by buildMesh, not coordinates or connectivity, so points
    // that moved go unnoticed.
    return plane && plane->GetNumberOfPoints() == planePoints && plane->GetNumberOfCells() == planeCells;
}

// Needs the records of buildMesh and an array with a tuple for each point or cell of the plane.
// out must have room for every mesh cell or node. A negative component asks for the magnitude over
// all components.
void VtkPlane::values(vtkDataArray *array, bool cells, int component, float *out) const
{
    const int components = array->GetNumberOfComponents();
    // A scalar is always read as it is, even when the magnitude is asked for, because the root of
    // its square would lose the sign.
    if (components == 1)
        component = 0;
    // Float and double arrays are read in place: a virtual call per value
    // costs more than the rest of a timestep.
    const float *floats = array->GetDataType() == VTK_FLOAT ? static_cast<const float *>(array->GetVoidPointer(0)) : nullptr;
    const double *doubles = array->GetDataType() == VTK_DOUBLE ? static_cast<const double *>(array->GetVoidPointer(0)) : nullptr;
    // Components of a tuple lie side by side, so component k of tuple t is at t * components + k.
    // Other number types go through GetComponent.
    const auto at = [&](vtkIdType tuple, int k) -> double {
        const vtkIdType index = tuple * components + k;
        return floats ? double(floats[index]) : doubles ? doubles[index] : array->GetComponent(tuple, k);
    };
    const auto value = [&](vtkIdType tuple) -> double {
        if (component >= 0)
            return at(tuple, component);
        // A tuple (3, 4, 0) gives 5.
        double sum = 0.0;
        for (int k = 0; k < components; ++k) {
            const double v = at(tuple, k);
            sum += v * v;
        }
        return std::sqrt(sum);
    };
    if (cells) {
        // Without a record, mesh cells and plane cells share their numbers; with one, triangles
        // from the same strip receive the same value.
        const vtkIdType count = cellSource.empty() ? planeCells : vtkIdType(cellSource.size());
        for (vtkIdType c = 0; c < count; ++c)
            out[c] = float(value(cellSource.empty() ? c : cellSource[std::size_t(c)]));
        return;
    }
    if (nodeSource.empty()) {
        for (vtkIdType p = 0; p < planePoints; ++p)
            out[p] = float(value(p));
        return;
    }
    // Magnitudes are taken at each node before averaging: front (1, 0) and back (-1, 0) give 1,
    // not 0.
    for (std::size_t n = 0; n < nodeSource.size(); ++n) {
        // The mid-plane value: halfway between the front and the back node.
        out[n] = float(0.5 * (value(nodeSource[n]) + value(nodePartner[n])));
    }
}
