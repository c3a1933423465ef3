#include "dataset/GridGeometry.h"

#include "dataset/FileBytes.h"
#include "dataset/GridHeader.h"
#include "dataset/LoadProgress.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <unistd.h>

namespace {

const size_t nodeRecordBytes = 3 * sizeof(float);

// std::lower_bound over non-decreasing coordinates: the first index k with
// !(coordinates[k] < x), the count when there is none, 0 for a NaN x. Each
// halving step is a conditional move rather than a branch: a trace samples
// a new place at every step, and mispredicted branches would cost more than
// the comparisons.
int firstNotBelow(const std::vector<float> &coordinates, float x)
{
    if (coordinates.empty())
        return 0;
    const float *base = coordinates.data();
    size_t count = coordinates.size();
    while (count > 1) {
        const size_t half = count / 2;
        base = base[half] < x ? base + half : base;
        count -= half;
    }
    return static_cast<int>(base - coordinates.data()) + (*base < x ? 1 : 0);
}

// Error line for a grid file whose content cannot be used, naming the file.
void reportBadGrid(const std::string &fileName, const std::string &problem)
{
    std::cerr << "+ Error reading grid file:" << fileName << ": " << problem << std::endl << std::endl;
}

bool isFinite(const Vector3 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

bool GridGeometry::readGrid(const std::string &header, std::FILE *file, bool swap,
                            const std::string &fileName)
{
    flipped = false;
    int numbers[3] = {dimX, dimY, 0};
    scanGridHeader(header, numbers, 3, nullptr);
    dimX = numbers[0];
    dimY = numbers[1];
    const int dimZ = numbers[2];
    std::cout << "Dimensions: " << dimX << " x " << dimY << " x " << dimZ << std::endl;

    if (dimZ != 1) {
        std::cerr << "Invalid Z dimension value." << std::endl;
        clear();
        return false;
    }
    bool orderFits = false;
    if (!checkNodeCount(fileName) || !readNodes(file, swap, orderFits)) {
        clear();
        return false;
    }
    extent = max - min;
    std::cout << "X Boundaries: " << min.x << " ... " << max.x << std::endl;
    std::cout << "Y Boundaries: " << min.y << " ... " << max.y << std::endl;

    // A coordinate that is not a number is the more telling reason, and it
    // also keeps the first nodes from fitting either order.
    if (!checkCoordinatesFinite(fileName) || !checkStorageOrderFits(orderFits, fileName)
        || !checkCoordinatesGrow(fileName)) {
        clear();
        return false;
    }
    return true;
}

bool GridGeometry::setAxes(const std::vector<float> &columnXs, const std::vector<float> &rowYs)
{
    clear();
    const auto increasing = [](const std::vector<float> &axis) {
        if (axis.size() < 2)
            return false;
        for (size_t k = 0; k < axis.size(); ++k) {
            if (!std::isfinite(axis[k]) || (k > 0 && !(axis[k] > axis[k - 1])))
                return false;
        }
        return true;
    };
    if (!increasing(columnXs) || !increasing(rowYs)
        || static_cast<double>(columnXs.size()) * static_cast<double>(rowYs.size()) > maxNodes)
        return false;
    dimX = static_cast<int>(columnXs.size());
    dimY = static_cast<int>(rowYs.size());
    std::cout << "Dimensions: " << dimX << " x " << dimY << " x 1" << std::endl;
    columnX = columnXs;
    rowY = rowYs;
    axesZ = 0.0f;
    min = Vector3(columnX.front(), rowY.front(), 0.0f);
    max = Vector3(columnX.back(), rowY.back(), 0.0f);
    extent = max - min;
    std::cout << "X Boundaries: " << min.x << " ... " << max.x << std::endl;
    std::cout << "Y Boundaries: " << min.y << " ... " << max.y << std::endl;
    return true;
}

bool GridGeometry::appendColumn(float x)
{
    if (!isRectilinear() || flipped || !(x > columnX.back())
        || static_cast<double>(dimX + 1) * static_cast<double>(dimY) > maxNodes)
        return false;
    columnX.push_back(x);
    ++dimX;
    max.x = x;
    extent = max - min;
    return true;
}

bool GridGeometry::checkNodeCount(const std::string &fileName) const
{
    const std::string problem = nodeCountProblem(dimX, dimY, physicalMemoryBytes());
    if (problem.empty())
        return true;
    reportBadGrid(fileName, problem);
    return false;
}

std::string GridGeometry::nodeCountProblem(int dimX, int dimY, unsigned long long memoryBytes)
{
    if (dimX <= 0 || dimY <= 0)
        return "the dimensions " + std::to_string(dimX) + " x " + std::to_string(dimY) + " are not positive.";
    const long long count = static_cast<long long>(dimX) * dimY;
    const std::string nodes = std::to_string(dimX) + " x " + std::to_string(dimY) + " nodes";
    if (count > maxNodes)
        return nodes + " are more than the " + std::to_string(maxNodes)
               + " a grid may have (the node index limit).";
    const unsigned long long needed = static_cast<unsigned long long>(count) * leastBytesPerNode;
    if (memoryBytes > 0 && needed > memoryBytes) {
        const unsigned long long mebibyte = 1ull << 20;
        return nodes + " need at least " + std::to_string(needed / mebibyte) + " MiB ("
               + std::to_string(leastBytesPerNode) + " bytes per node), more than the "
               + std::to_string(memoryBytes / mebibyte) + " MiB of this machine's memory (the memory limit).";
    }
    return std::string();
}

unsigned long long GridGeometry::physicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
}

bool GridGeometry::readNodes(std::FILE *file, bool swap, bool &orderFits)
{
    const size_t count = static_cast<size_t>(dimX) * static_cast<size_t>(dimY);
    // The file must hold every record before anything is allocated: the
    // header is outside input and may promise far more than is there.
    const long start = std::ftell(file);
    const long long available = remainingBytes(file);
    if (start < 0 || available < 0 || static_cast<unsigned long long>(available) < count * nodeRecordBytes) {
        std::cerr << "+ Error reading grid file." << std::endl << std::endl;
        return false;
    }
    // The storage order shows in the first run of either order and the last node.
    const size_t headCount = static_cast<size_t>(std::max(dimX, dimY));
    std::vector<Vector3> head(headCount);
    bool read = std::fread(head.data(), nodeRecordBytes, headCount, file) == headCount;
    Vector3 last = head.back();
    if (read && count > headCount) {
        read = std::fseek(file, start + static_cast<long>((count - 1) * nodeRecordBytes), SEEK_SET) == 0
               && std::fread(&last, nodeRecordBytes, 1, file) == 1;
    }
    if (!read) {
        std::cerr << "+ Error reading grid file." << std::endl << std::endl;
        return false;
    }
    if (swap) {
        swapFloatBytes(&head.front().x, 3 * headCount);
        swapFloatBytes(&last.x, 3);
    }
    min = head.front();
    max = last;
    orderFits = detectStorageOrder(head.data());
    if (std::fseek(file, start, SEEK_SET) == 0 && streamRectilinear(file, swap, head))
        return true;
    return readAllNodes(file, start, swap);
}

bool GridGeometry::streamRectilinear(std::FILE *file, bool swap, const std::vector<Vector3> &head)
{
    // Along a run the coordinate of the run's own axis must repeat the first
    // run's, across runs the other one stays that of the run's first node.
    const int width = getWidth();
    const int runs = getHeight();
    const int alongAxis = flipped ? 1 : 0;
    const int crossAxis = 1 - alongAxis;
    std::vector<float> along(static_cast<size_t>(width));
    for (int a = 0; a < width; ++a)
        along[static_cast<size_t>(a)] = head[static_cast<size_t>(a)][alongAxis];
    std::vector<float> cross(static_cast<size_t>(runs));
    const float z = head.front().z;

    const size_t count = static_cast<size_t>(dimX) * static_cast<size_t>(dimY);
    const size_t blockRecords = std::min(count, size_t(1) << 18);
    std::vector<Vector3> block(blockRecords);
    size_t done = 0;
    int run = 0;
    int a = 0;
    while (done < count) {
        const size_t records = std::min(blockRecords, count - done);
        if (std::fread(block.data(), nodeRecordBytes, records, file) != records)
            return false;
        if (swap)
            swapFloatBytes(&block.front().x, 3 * records);
        for (size_t k = 0; k < records; ++k) {
            const Vector3 &p = block[k];
            if (a == 0)
                cross[static_cast<size_t>(run)] = p[crossAxis];
            if (!(p[alongAxis] == along[static_cast<size_t>(a)] && p[crossAxis] == cross[static_cast<size_t>(run)]
                  && p.z == z))
                return false;
            if (++a == width) {
                a = 0;
                ++run;
            }
        }
        done += records;
        LoadProgress::report(done, count);
    }
    columnX = flipped ? std::move(cross) : std::move(along);
    rowY = flipped ? std::move(along) : std::move(cross);
    axesZ = z;
    return true;
}

bool GridGeometry::readAllNodes(std::FILE *file, long start, bool swap)
{
    const size_t count = static_cast<size_t>(dimX) * static_cast<size_t>(dimY);
    nodes.assign(count, Vector3());
    if (std::fseek(file, start, SEEK_SET) != 0 || std::fread(nodes.data(), nodeRecordBytes, count, file) < count) {
        std::cerr << "+ Error reading grid file." << std::endl << std::endl;
        return false;
    }
    if (swap)
        swapFloatBytes(&nodes.front().x, 3 * count);
    columnX.resize(static_cast<size_t>(dimX));
    for (int i = 0; i < dimX; ++i)
        columnX[static_cast<size_t>(i)] = nodes[static_cast<size_t>(getIndex(i, 0))].x;
    rowY.resize(static_cast<size_t>(dimY));
    for (int j = 0; j < dimY; ++j)
        rowY[static_cast<size_t>(j)] = nodes[static_cast<size_t>(getIndex(0, j))].y;
    return true;
}

bool GridGeometry::detectStorageOrder(const Vector3 *first)
{
    // Along the first run of the file's order the cross coordinate stays
    // constant: y along the first dimX nodes (the first row) when x varies
    // fastest, x along the first dimY nodes (the first column) when y does.
    // Coordinates that repeat along the other axis, such as rows of zero
    // height, leave this evidence intact.
    const bool xFastestFits = firstNodesShare(first, dimX, 1);
    const bool yFastestFits = firstNodesShare(first, dimY, 0);
    flipped = yFastestFits && (!xFastestFits || firstRunEndsAtTheTop(first));
    if (flipped)
        std::cout << "Flipped Y and X dimensions." << std::endl;
    return xFastestFits || yFastestFits;
}

bool GridGeometry::firstNodesShare(const Vector3 *first, int count, int axis)
{
    for (int n = 1; n < count; ++n) {
        if (!(first[n][axis] == first[0][axis]))
            return false;
    }
    return true;
}

bool GridGeometry::firstRunEndsAtTheTop(const Vector3 *first) const
{
    // Both orders fit when the first nodes of the file all lie in one place,
    // as in a grid of one row, one column or one node (where both orders give
    // every node the same index) or one whose first rows or columns coincide.
    // The first run then ends where its own axis does: a first column reaches
    // the top row, a first row the last column.
    const bool columnReachesTop = first[dimY - 1].y == max.y;
    const bool rowReachesRight = first[dimX - 1].x == max.x;
    return dimX > 1 && dimY > 1 && columnReachesTop && !rowReachesRight;
}

size_t GridGeometry::heldBytes() const
{
    return (columnX.size() + rowY.size()) * sizeof(float) + nodes.size() * sizeof(Vector3);
}

bool GridGeometry::checkStorageOrderFits(bool orderFits, const std::string &fileName) const
{
    if (orderFits)
        return true;
    reportBadGrid(fileName, "the nodes fit neither storage order: y changes along the first " + std::to_string(dimX)
                                + " nodes (the first row when x varies fastest) and x along the first "
                                + std::to_string(dimY) + " (the first column when y varies fastest).");
    return false;
}

bool GridGeometry::checkCoordinatesFinite(const std::string &fileName) const
{
    for (int i = 0; i < dimX; ++i) {
        if (!isFinite(getPosition(getIndex(i, 0)))) {
            reportBadGrid(fileName, "node " + std::to_string(i) + " of the first row has a coordinate that is not a finite number.");
            return false;
        }
    }
    for (int j = 0; j < dimY; ++j) {
        if (!isFinite(getPosition(getIndex(0, j)))) {
            reportBadGrid(fileName, "node " + std::to_string(j) + " of the first column has a coordinate that is not a finite number.");
            return false;
        }
    }
    if (!isFinite(max)) {
        reportBadGrid(fileName, "the last node has a coordinate that is not a finite number.");
        return false;
    }
    // Normalised positions divide by the extent and sampling multiplies by it.
    if (!isFinite(extent)) {
        reportBadGrid(fileName, "the grid spans more than the float range; its extent is not a finite number.");
        return false;
    }
    return true;
}

bool GridGeometry::checkCoordinatesGrow(const std::string &fileName) const
{
    for (int i = 1; i < dimX; ++i) {
        if (columnX[static_cast<size_t>(i)] < columnX[static_cast<size_t>(i - 1)]) {
            reportBadGrid(fileName, "x of column " + std::to_string(i) + " is less than x of column "
                                        + std::to_string(i - 1) + "; x must grow along the columns.");
            return false;
        }
    }
    for (int j = 1; j < dimY; ++j) {
        if (rowY[static_cast<size_t>(j)] < rowY[static_cast<size_t>(j - 1)]) {
            reportBadGrid(fileName, "y of row " + std::to_string(j) + " is less than y of row "
                                        + std::to_string(j - 1) + "; y must grow along the rows.");
            return false;
        }
    }
    return true;
}

void GridGeometry::clear()
{
    dimX = 0;
    dimY = 0;
    min = max = extent = Vector3();
    axesZ = 0.0f;
    flipped = false;
    std::vector<Vector3>().swap(nodes);
    std::vector<float>().swap(columnX);
    std::vector<float>().swap(rowY);
}

int GridGeometry::getLeftNeighbour(int n) const
{
    if (n < 0)
        return -1;
    const int i = getColumn(n);
    return i >= 1 ? getIndex(i - 1, getRow(n)) : -1;
}

int GridGeometry::getLowerNeighbour(int n) const
{
    if (n < 0)
        return -1;
    const int j = getRow(n);
    return j >= 1 ? getIndex(getColumn(n), j - 1) : -1;
}

void GridGeometry::findColumnAndRow(const Vector3 &p, int &i, int &j) const
{
    // The first coordinate c with !(c < p), which on growing coordinates is
    // where the scan's "p > c" first fails (a NaN position fails at once in both).
    i = firstNotBelow(columnX, p.x);
    j = firstNotBelow(rowY, p.y);
    if (j >= dimY)
        j = dimY - 1;
    if (i >= dimX)
        i = dimX - 1;
}

int GridGeometry::findNode(const Vector3 &p) const
{
    int i, j;
    findColumnAndRow(p, i, j);
    return getIndex(i, j);
}

int GridGeometry::findNodeLinear(const Vector3 &p) const
{
    int i = 0;
    while (i < dimX && p.x > getPositionX(getIndex(i, 0)))
        ++i;
    int j = 0;
    while (j < dimY && p.y > getPositionY(getIndex(0, j)))
        ++j;
    if (j >= dimY)
        j = dimY - 1;
    if (i >= dimX)
        i = dimX - 1;
    return getIndex(i, j);
}

bool GridGeometry::contains(const Vector3 &p) const
{
    // An empty grid has corners at the origin but no node to weigh.
    return dimX > 0 && min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

Vector3 GridGeometry::normalisePosition(const Vector3 &p) const
{
    // A single row or column has no extent to divide by; its one coordinate maps to 0.
    const float x = extent.x != 0.0f ? (p.x - min.x) / extent.x : 0.0f;
    const float y = extent.y != 0.0f ? (p.y - min.y) / extent.y : 0.0f;
    return Vector3(x, y, p.z - min.z);
}

Vector3 GridGeometry::denormalisePosition(const Vector3 &p) const
{
    return Vector3(p.x * extent.x + min.x, p.y * extent.y + min.y, p.z + min.z);
}
