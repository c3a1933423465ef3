#pragma once

#include <QString>

class DataChannel;
class DatasetReader;
class NodeLocations;
class GridGeometry;
struct Vector3;

// What the field holds at one point of the view: the world position, the
// velocity and the value of the shown channel there. Needs no GL.
//
// The point is given in view coordinates (the unit square; view (x, y) is
// the normalised grid point (x, 1 - y)). Values are sampled as the picture
// and the lines sample them (SampleCell::weighBilinear): a point on a node
// reads the node's value as the file holds it, a point in a cell the
// bilinear interpolation of its corners; on the grid's left column or bottom
// row the cell to the right or above is taken, and on a grid of a single row
// or column the node found gives the value.
// Points outside the unit square read as outside; nothing is written to the
// console for them. Inside it, a position that rounding carries past the
// grid's last node is taken back onto the edge.
struct FieldReading
{
    bool inside = false;
    float x = 0.0f;             // world position
    float y = 0.0f;
    bool located = false;       // longitude and latitude hold the point's place on the earth
    double longitude = 0.0;     // degrees, of a grid in projection coordinates (NodeLocations)
    double latitude = 0.0;
    bool hasVelocity = true;    // false: the dataset has none, and the line leaves it out
    float velocityX = 0.0f;     // velocity channels 0 and 1 at the point
    float velocityY = 0.0f;
    float speed = 0.0f;         // |(velocityX, velocityY)|, the length the arrows scale by
    QString channelName;        // the shown channel's selector text; empty for none
    float channelValue = 0.0f;  // its value at the point (not normalised)
    QString time;               // the shown timestep's time as the file tells it; empty: none
    // The grid's smallest distance between neighbouring nodes along x and y
    // (world units; 0 for a single column or row): how finely the position
    // is written.
    double spacingX = 0.0;
    double spacingY = 0.0;
};

class FieldProbe
{
public:
    // The channels must share one grid and outlive the probe; shownChannel
    // may be null (no channel is shown).
    FieldProbe(const DataChannel &velocityX, const DataChannel &velocityY,
               const DataChannel *shownChannel, const QString &shownName);
    // A probe of a dataset without velocity: the shown channel alone.
    FieldProbe(const GridGeometry &grid, const DataChannel *shownChannel, const QString &shownName);

    // The dataset's grid is a mesh resampled onto it: values are sampled on
    // the file's own mesh through reader (DatasetReader::probeMesh) at
    // timestep, the shown channel being file channel shownFileChannel (-1:
    // a derived channel, sampled on the grid as before). reader must outlive
    // the probe.
    void sampleMesh(const DatasetReader *reader, int timestep, int shownFileChannel);
    // The nodes' longitudes and latitudes, for a grid in projection
    // coordinates: readings inside the grid then tell the point's place.
    // locations must outlive the probe; null or empty: none.
    void setNodeLocations(const NodeLocations *locations) { nodeLocations = locations; }
    // x is longitude in degrees: readAtWorld takes any of a longitude's 360
    // degree turns, reading at the one within the grid (the reading keeps
    // the x asked for).
    void setLongitudes(bool on) { longitudes = on; }

    FieldReading readAt(double viewX, double viewY) const;
    // The same at world position (x, y): inside when it lies in the grid's
    // bounding box, its edges included (command-line probes).
    FieldReading readAtWorld(double x, double y) const;

    // The status-bar line, positions by readoutPosition, values by readoutNumber:
    // "x = 0.512  y = 0.25   velocity (0.123, -0.031)  |v| = 0.126848   Data 1 = 0.456",
    // with the place on the earth after the position when it is known:
    // "x = 1.2e+05  y = -3e+04  lon = 12.3457  lat = 45.6789   velocity ...",
    // outside the grid "x = 1.2  y = 0.25   outside the data".
    // Missing values (NaN, see SampleCell::sampleAroundMissing) read "no data":
    // "velocity no data" or "Data 1 = no data", and where the velocity and
    // the shown channel (if any) both miss, "x = 0.5  y = 0.25   no data".
    // With a time, the line ends with it: "...   t = 2024-01-01 06:00".
    // Without a velocity the line holds the position and the channel alone:
    // "x = 0.512  y = 0.25   Data 1 = 0.456".
    static QString text(const FieldReading &reading);
    // The reading at world position (x, y) at the given time, as a line of text:
    // what the status bar and the command line's probes print.
    QString textAtWorld(double x, double y, const QString &time) const;

private:
    static QString valuesText(const FieldReading &reading);
    FieldReading readAtPosition(const Vector3 &world, bool inside) const;

    const GridGeometry &grid;
    const DataChannel *velocityX;   // both null without a velocity
    const DataChannel *velocityY;
    const DataChannel *shownChannel;
    QString shownName;
    double spacingX = 0.0;
    double spacingY = 0.0;
    bool longitudes = false;
    const DatasetReader *meshReader = nullptr;  // set: sample the file's mesh
    int meshTimestep = 0;
    int meshShownChannel = -1;
    const NodeLocations *nodeLocations = nullptr;
};
