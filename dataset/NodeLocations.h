#pragma once

#include <cstddef>
#include <vector>

// Where on the earth the nodes of a grid in projection coordinates lie: the
// longitude and latitude of every node (in degrees, in the order of the
// channels' values), and between nodes their weighted mean taken on the
// sphere (the corners' directions from the earth's centre, averaged and
// turned back into longitude and latitude), so that cells across the
// antimeridian or around a pole read right.
class NodeLocations
{
public:
    NodeLocations() = default;
    // longitudes and latitudes must be of one length; NaN marks a node that
    // has no location.
    NodeLocations(std::vector<float> longitudes, std::vector<float> latitudes);

    bool isEmpty() const { return longitudes.empty(); }
    std::size_t size() const { return longitudes.size(); }

    // The location at the point that lies in the cell of the four corner
    // nodes with the weights given (SampleCell::weighBilinear). False when a
    // corner of nonzero weight has no location, or one lies outside.
    bool at(const int corners[4], const float weights[4], double &longitude, double &latitude) const;

private:
    std::vector<float> longitudes;
    std::vector<float> latitudes;
};
