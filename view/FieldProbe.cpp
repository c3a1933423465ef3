/*
 * Reads the field at one point and turns the result into a line of text. The optional setters for
 * mesh, node locations and longitudes affect only readings taken after them. Both read entries
 * settle the world position and whether it counts as inside, then hand over to readAtPosition,
 * which samples the grid and lets values from the file's mesh replace those samples. Formatting
 * works from a finished FieldReading alone, so a caller can still fill in the time before the line
 * is written.
 */
#include "view/FieldProbe.h"

#include "dataset/LongitudeCircle.h"

#include <algorithm>
#include <cmath>

#include "common/Vector3.h"
#include "dataset/DataChannel.h"
#include "dataset/DatasetReader.h"
#include "dataset/GridGeometry.h"
#include "dataset/NodeLocations.h"
#include "view/ReadoutNumber.h"
#include "dataset/SampleCell.h"

namespace {

// Not a number fails every comparison, so it counts as outside.
bool inUnitSquare(double x, double y)
{
    return 0.0 <= x && x <= 1.0 && 0.0 <= y && y <= 1.0;
}

// The smallest positive distance between neighbouring coordinates along an
// axis; 0 when there is none.
double smallestSpacing(const std::vector<float> &coordinates)
{
    double smallest = 0.0;
    for (size_t k = 1; k < coordinates.size(); ++k) {
        // The absolute value lets an axis run downwards, and a repeated coordinate gives 0 and is
        // skipped below: 0, 0.5, 0.5, 0.75 yields 0.25.
        const double spacing = std::fabs(double(coordinates[k]) - double(coordinates[k - 1]));
        if (spacing > 0.0 && (smallest == 0.0 || spacing < smallest))
            smallest = spacing;
    }
    return smallest;
}

} // namespace

// The grid comes from velocityX alone, so that channel must have one; the corners found on it
// index the other channels too.
FieldProbe::FieldProbe(const DataChannel &velocityX, const DataChannel &velocityY,
                       const DataChannel *shownChannel, const QString &shownName)
    : grid(*velocityX.getGrid()), velocityX(&velocityX), velocityY(&velocityY), shownChannel(shownChannel),
      shownName(shownName)
{
    spacingX = smallestSpacing(grid.getColumnXs());
    spacingY = smallestSpacing(grid.getRowYs());
}

// The null velocity pointers make readAtPosition report hasVelocity as false.
FieldProbe::FieldProbe(const GridGeometry &grid, const DataChannel *shownChannel, const QString &shownName)
    : grid(grid), velocityX(nullptr), velocityY(nullptr), shownChannel(shownChannel), shownName(shownName)
{
    spacingX = smallestSpacing(grid.getColumnXs());
    spacingY = smallestSpacing(grid.getRowYs());
}

void FieldProbe::sampleMesh(const DatasetReader *reader, int timestep, int shownFileChannel)
{
    meshReader = reader;
    meshTimestep = timestep;
    meshShownChannel = shownFileChannel;
}

FieldReading FieldProbe::readAt(double viewX, double viewY) const
{
    // Far outside (a huge zoom) the position only has to stay a float.
    const double limit = 1e30;
    // With limit as its first argument std::min returns limit for a NaN, so the float conversion
    // stays defined; the inside test uses the unclamped view position and still rejects it.
    const double x = std::max(-limit, std::min(limit, viewX));
    const double y = std::max(-limit, std::min(limit, 1.0 - viewY));
    Vector3 world = grid.denormalisePosition(Vector3(float(x), float(y), 0.0f));
    // The unit square is the bounding box: an edge that rounding carried
    // past the last node is taken back onto it.
    const bool inside = inUnitSquare(viewX, viewY);
    // Only inside points are pulled onto the box; an outside reading keeps its own position for
    // the text.
    if (inside) {
        world.x = std::max(grid.getMin().x, std::min(grid.getMax().x, world.x));
        world.y = std::max(grid.getMin().y, std::min(grid.getMax().y, world.y));
    }
    // The unit-square test decides: a grid of one column maps every x onto
    // its column and would otherwise take any point as inside. Inside it the
    // position lies in the bounding box.
    return readAtPosition(world, inside);
}

FieldReading FieldProbe::readAtWorld(double asked, double y) const
{
    const double x = longitudes ? LongitudeCircle::into(asked, grid.getMin().x, grid.getMax().x) : asked;
    // The recursion ends once the wrapped x comes back unchanged. On a grid from 0 to 360, -10 is
    // read at 350 and still reported as -10.
    if (x != asked) {
        FieldReading reading = readAtWorld(x, y);
        reading.x = float(asked);
        return reading;
    }
    const double limit = 1e30;
    // The clamp serves only the float conversion; the inside test below compares the unclamped
    // doubles.
    const Vector3 world(float(std::max(-limit, std::min(limit, x))), float(std::max(-limit, std::min(limit, y))),
                        grid.getMin().z);
    // Not a number is outside too.
    const bool inside = double(grid.getMin().x) <= x && x <= double(grid.getMax().x)
                     && double(grid.getMin().y) <= y && y <= double(grid.getMax().y);
    return readAtPosition(world, inside);
}

FieldReading FieldProbe::readAtPosition(const Vector3 &world, bool inside) const
{
    // Position, name and spacings are filled before the early return because valuesText writes the
    // position of outside points too.
    FieldReading reading;
    reading.x = world.x;
    reading.y = world.y;
    reading.channelName = shownChannel ? shownName : QString();
    reading.hasVelocity = velocityX != nullptr;
    reading.spacingX = spacingX;
    reading.spacingY = spacingY;
    // Only an empty grid has no cell at a point inside.
    if (!inside || grid.getNodeCount() == 0)
        return reading;
    int corners[4];
    float weights[4];
    // One cell search serves every channel sampled below.
    SampleCell::weighBilinear(grid, world, corners, weights);

    reading.inside = true;
    if (nodeLocations && !nodeLocations->isEmpty())
        reading.located = nodeLocations->at(corners, weights, reading.longitude, reading.latitude);
    if (velocityX) {
        reading.velocityX = SampleCell::sample(*velocityX, corners, weights);
        reading.velocityY = SampleCell::sample(*velocityY, corners, weights);
        reading.speed = float(std::hypot(double(reading.velocityX), double(reading.velocityY)));
    }
    if (shownChannel)
        reading.channelValue = SampleCell::sample(*shownChannel, corners, weights);
    // On a mesh the file's own cells give the values.
    std::vector<int> wanted;
    // The order matters when values are read back: velocity comes first and the shown channel
    // last, so file channel 4 gives {0, 1, 4}, or {4} without a velocity.
    if (velocityX)
        wanted = {0, 1};
    if (shownChannel && meshShownChannel >= 0)
        wanted.push_back(meshShownChannel);
    std::vector<float> values;
    // If the mesh gives no answer, the grid samples above stay in place.
    if (meshReader && !wanted.empty() && meshReader->probeMesh(meshTimestep, world.x, world.y, wanted, values)) {
        if (velocityX) {
            reading.velocityX = values[0];
            reading.velocityY = values[1];
            reading.speed = float(std::hypot(double(reading.velocityX), double(reading.velocityY)));
        }
        // This must match the condition that appended the channel; otherwise back() would be a
        // velocity component.
        if (shownChannel && meshShownChannel >= 0)
            reading.channelValue = values.back();
    }
    return reading;
}

QString FieldProbe::text(const FieldReading &reading)
{
    const QString line = valuesText(reading);
    return reading.time.isEmpty() ? line : line + QStringLiteral("   t = ") + reading.time;
}

QString FieldProbe::textAtWorld(double x, double y, const QString &time) const
{
    FieldReading reading = readAtWorld(x, y);
    reading.time = time;
    return text(reading);
}

QString FieldProbe::valuesText(const FieldReading &reading)
{
    QString line = QStringLiteral("x = %1  y = %2   ")
                       .arg(readoutPosition(reading.x, reading.spacingX), readoutPosition(reading.y, reading.spacingY));
    if (!reading.inside)
        return line + QStringLiteral("outside the data");
    // The place goes before the three trailing spaces of the position text, so the 3 must follow
    // any change to that format.
    if (reading.located)
        line.insert(line.size() - 3, QStringLiteral("  lon = %1  lat = %2")
                                         .arg(QString::number(reading.longitude, 'f', 4),
                                              QString::number(reading.latitude, 'f', 4)));
    const QString noData = QStringLiteral("no data");
    if (!reading.hasVelocity) {
        if (reading.channelName.isEmpty())
            return line.trimmed();
        // Both arguments go in one arg call, so a "%2" inside a channel name is not replaced.
        return line + QStringLiteral("%1 = %2").arg(reading.channelName, std::isnan(reading.channelValue)
                                                                                ? noData
                                                                                : readoutNumber(reading.channelValue));
    }
    // One missing component makes the whole velocity missing.
    const bool velocityMissing = std::isnan(reading.velocityX) || std::isnan(reading.velocityY);
    const bool hasChannel = !reading.channelName.isEmpty();
    const bool channelMissing = hasChannel && std::isnan(reading.channelValue);
    if (velocityMissing && (!hasChannel || channelMissing))
        return line + noData;
    // Here the channel has a value, giving for example "velocity no data   Data 1 = 0.456".
    if (velocityMissing)
        line += QStringLiteral("velocity ") + noData;
    else
        line += QStringLiteral("velocity (%1, %2)  |v| = %3")
                    .arg(readoutNumber(reading.velocityX), readoutNumber(reading.velocityY),
                         readoutNumber(reading.speed));
    if (hasChannel)
        line += QStringLiteral("   %1 = %2")
                    .arg(reading.channelName, channelMissing ? noData : readoutNumber(reading.channelValue));
    return line;
}
