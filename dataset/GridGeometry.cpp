#include "dataset/GridGeometry.h"

#include "dataset/FileBytes.h"
#include "dataset/GridHeader.h"

#include <algorithm>
#include <cmath>
#include <iostream>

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
    if (!checkNodeCount(fileName) || !readNodes(file, swap)) {
        clear();
        return false;
    }

    min = nodes.front();
    max = nodes.back();
    extent = max - min;
    detectStorageOrder();
    std::cout << "X Boundaries: " << min.x << " ... " << max.x << std::endl;
    std::cout << "Y Boundaries: " << min.y << " ... " << max.y << std::endl;

    columnX.resize(static_cast<size_t>(dimX));
    for (int i = 0; i < dimX; ++i)
        columnX[static_cast<size_t>(i)] = getPositionX(getIndex(i, 0));
    rowY.resize(static_cast<size_t>(dimY));
    for (int j = 0; j < dimY; ++j)
        rowY[static_cast<size_t>(j)] = getPositionY(getIndex(0, j));
    if (!checkCoordinatesGrow(fileName)) {
        clear();
        return false;
    }
    return true;
}

bool GridGeometry::checkNodeCount(const std::string &fileName) const
{
    if (dimX <= 0 || dimY <= 0) {
        reportBadGrid(fileName, "the dimensions " + std::to_string(dimX) + " x " + std::to_string(dimY)
                                    + " are not positive.");
        return false;
    }
    if (static_cast<long long>(dimX) * dimY > maxNodes) {
        reportBadGrid(fileName, std::to_string(dimX) + " x " + std::to_string(dimY)
                                    + " nodes are more than the " + std::to_string(maxNodes)
                                    + " a grid may have.");
        return false;
    }
    return true;
}

bool GridGeometry::readNodes(std::FILE *file, bool swap)
{
    const size_t count = static_cast<size_t>(dimX) * static_cast<size_t>(dimY);
    // The file must hold every record before anything is allocated: the
    // header is outside input and may promise far more than is there.
    const long long available = remainingBytes(file);
    if (available < 0 || static_cast<unsigned long long>(available) < count * nodeRecordBytes) {
        std::cerr << "+ Error reading grid file." << std::endl << std::endl;
        return false;
    }
    nodes.assign(count, Vector3());
    if (std::fread(nodes.data(), nodeRecordBytes, count, file) < count) {
        std::cerr << "+ Error reading grid file." << std::endl << std::endl;
        return false;
    }
    if (swap)
        swapFloatBytes(&nodes.front().x, 3 * count);
    return true;
}

void GridGeometry::detectStorageOrder()
{
    // With x running fastest the node at index dimX - 1 ends the first row,
    // so its y is min.y; with y running fastest it lies up the first column.
    const double middleY = (static_cast<double>(min.y) + static_cast<double>(max.y)) * 0.5;
    flipped = middleY < nodes[static_cast<size_t>(dimX - 1)].y || recordsStepAlongY();
    if (flipped)
        std::cout << "Flipped Y and X dimensions." << std::endl;
}

bool GridGeometry::recordsStepAlongY() const
{
    // The test above misses y-fastest grids whose node dimX - 1 is not above
    // the middle: those with more columns than rows, where it lies in a later
    // column, and those with many rows, where it sits low in the first one.
    // Their first step from node 0 keeps x and raises y, which no row of an
    // x-fastest grid does. A single row or column reads the same either way.
    if (dimX < 2 || dimY < 2)
        return false;
    return nodes[1].x == nodes[0].x && nodes[1].y > nodes[0].y;
}

bool GridGeometry::checkCoordinatesGrow(const std::string &fileName) const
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

bool GridGeometry::getCellWeights(const Vector3 &p, int corners[4], float weights[4]) const
{
    // An empty grid has corners at the origin but no node to weigh.
    if (nodes.empty() || !(min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y))
        return false;

    // Corners (i, j), (i - 1, j), (i - 1, j - 1), (i, j - 1) of the node found.
    int i, j;
    findColumnAndRow(p, i, j);
    corners[0] = getIndex(i, j);
    corners[1] = i >= 1 ? getIndex(i - 1, j) : -1;
    corners[2] = i >= 1 && j >= 1 ? getIndex(i - 1, j - 1) : -1;
    corners[3] = j >= 1 ? getIndex(i, j - 1) : -1;

    // Each corner weighs the squared distance to its diagonally opposite one.
    static const int opposite[4] = {2, 3, 0, 1};
    for (int k = 0; k < 4; ++k) {
        const int other = corners[opposite[k]];
        weights[k] = other >= 0 ? (p - getPosition(other)).lengthSquared() : 0.0f;
    }
    normaliseCellWeights(corners, weights);
    return true;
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
