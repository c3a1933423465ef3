#include "view/FieldProbe.h"

#include <algorithm>
#include <cmath>

#include "dataset/DataChannel.h"
#include "dataset/GridGeometry.h"
#include "view/ReadoutNumber.h"

namespace {

bool inUnitSquare(double x, double y)
{
    return 0.0 <= x && x <= 1.0 && 0.0 <= y && y <= 1.0;
}

} // namespace

FieldProbe::FieldProbe(const DataChannel &velocityX, const DataChannel &velocityY,
                       const DataChannel *shownChannel, const QString &shownName)
    : velocityX(velocityX), velocityY(velocityY), shownChannel(shownChannel), shownName(shownName)
{
}

FieldReading FieldProbe::readAt(double viewX, double viewY) const
{
    const GridGeometry &grid = *velocityX.getGrid();
    // Far outside (a huge zoom) the position only has to stay a float.
    const double limit = 1e30;
    const double x = std::max(-limit, std::min(limit, viewX));
    const double y = std::max(-limit, std::min(limit, 1.0 - viewY));
    Vector3 world = grid.denormalisePosition(Vector3(float(x), float(y), 0.0f));
    // The unit square is the bounding box: an edge that rounding carried
    // past the last node is taken back onto it.
    const bool inside = inUnitSquare(viewX, viewY);
    if (inside) {
        world.x = std::max(grid.getMin().x, std::min(grid.getMax().x, world.x));
        world.y = std::max(grid.getMin().y, std::min(grid.getMax().y, world.y));
    }
    FieldReading reading;
    reading.x = world.x;
    reading.y = world.y;
    reading.channelName = shownChannel ? shownName : QString();

    int corners[4];
    float weights[4];
    // The unit-square test comes first: a grid of one column maps every x
    // onto its column and would otherwise take any point as inside.
    if (!inside || !grid.getCellWeights(world, corners, weights))
        return reading;
    cellWeights(world, corners, weights);

    reading.inside = true;
    reading.velocityX = sample(velocityX, corners, weights);
    reading.velocityY = sample(velocityY, corners, weights);
    reading.speed = float(std::hypot(double(reading.velocityX), double(reading.velocityY)));
    if (shownChannel)
        reading.channelValue = sample(*shownChannel, corners, weights);
    return reading;
}

void FieldProbe::cellWeights(const Vector3 &p, int corners[4], float weights[4]) const
{
    const GridGeometry &grid = *velocityX.getGrid();
    const int found = grid.findNode(p);
    const int foundColumn = grid.getColumn(found);
    const int foundRow = grid.getRow(found);
    // Inside the grid, away from its left column and bottom row, the
    // texture's own weights are right as they are.
    if (foundColumn >= 1 && foundRow >= 1) {
        grid.getCellWeights(p, corners, weights);
        return;
    }

    const int i = grid.getDimX() > 1 ? 1 : 0;
    const int j = grid.getDimY() > 1 ? 1 : 0;
    const int column = foundColumn >= 1 ? foundColumn : i;
    const int row = foundRow >= 1 ? foundRow : j;
    corners[0] = grid.getIndex(column, row);
    corners[1] = column >= 1 ? grid.getIndex(column - 1, row) : -1;
    corners[2] = column >= 1 && row >= 1 ? grid.getIndex(column - 1, row - 1) : -1;
    corners[3] = row >= 1 ? grid.getIndex(column, row - 1) : -1;
    static const int opposite[4] = {2, 3, 0, 1};
    for (int k = 0; k < 4; ++k) {
        const int other = corners[opposite[k]];
        weights[k] = other >= 0 ? (p - grid.getPosition(other)).lengthSquared() : 0.0f;
    }
    const int nearest = corners[0];
    GridGeometry::normaliseCellWeights(corners, weights);
    // A single row or column has no cell to weigh over: the node found stands for it.
    if (weights[0] + weights[1] + weights[2] + weights[3] == 0.0f) {
        corners[0] = nearest;
        weights[0] = 1.0f;
    }
}

float FieldProbe::sample(const DataChannel &channel, const int corners[4], const float weights[4])
{
    return channel.getValue(corners[0]) * weights[0] + channel.getValue(corners[1]) * weights[1]
         + channel.getValue(corners[2]) * weights[2] + channel.getValue(corners[3]) * weights[3];
}

QString FieldProbe::text(const FieldReading &reading)
{
    QString line = QStringLiteral("x = %1  y = %2   ").arg(readoutNumber(reading.x), readoutNumber(reading.y));
    if (!reading.inside)
        return line + QStringLiteral("outside the data");
    line += QStringLiteral("velocity (%1, %2)  |v| = %3")
                .arg(readoutNumber(reading.velocityX), readoutNumber(reading.velocityY),
                     readoutNumber(reading.speed));
    if (!reading.channelName.isEmpty())
        line += QStringLiteral("   %1 = %2").arg(reading.channelName, readoutNumber(reading.channelValue));
    return line;
}
