#pragma once

#include "dataset/DatasetOptions.h"
#include "dataset/Mesh.h"
#include "formats/LibraryReader.h"
#include "formats/vtk/VtkPlane.h"
#include "formats/vtk/VtkSource.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ResampledMesh;
class vtkDataSet;

// A CFD result read through VTK as a dataset: VTK files (legacy, XML of every
// kind, multi-block files merged, .pvd series), OpenFOAM cases, Fluent, EnSight
// and CGNS results. The data set is seen in a plane (VtkPlane: itself when
// flat, its mid-plane when one cell thick, else a cut at a level), and its mesh
// is resampled onto a raster (ResampledMesh) that the dataset sees as its
// grid; a flat image or rectilinear grid with values on its nodes is the grid
// itself.
//
// Channels: the velocity's x and y components (and a channel of zeros for z),
// then every point and cell array, a vector array as its length plus its
// components ("U", "U_x", "U_y"), the velocity's included. The velocity is the
// vector array named U, u, velocity, Velocity, vel or V (the first found), or
// the one the options name (one vector array, or two scalar arrays or
// components such as U_x,U_y); without one the dataset has none. Values on
// cells stay on cells: the raster shows each cell's value over the cell.
class VtkReader : public LibraryReader
{
public:
    using Kind = VtkSource::Kind;

    VtkReader(Kind kind, const std::string &path, const DatasetOptions &options);
    ~VtkReader() override;

    // The kind of result at path by its first bytes (a folder holding
    // system/controlDict: an OpenFOAM case); false for none.
    static bool recogniseBytes(const std::string &path, Kind &kind);
    // The kind of result at path by its name; false for none.
    static bool recogniseName(const std::string &path, Kind &kind);
    // How a kind is named in messages ("VTK", "OpenFOAM").
    static std::string title(Kind kind);

    bool open(GridGeometry &grid) override;
    bool openAxes(std::vector<float> &columns, std::vector<float> &rows) override;
    std::size_t nodeCount() const override { return nodes; }
    int channelCount() const override { return int(channels.size()); }
    int declaredTimesteps() const override { return source.timestepCount(); }
    std::string channelName(int channel) const override;
    bool readTimestep(int timestep, std::vector<std::vector<float>> &values) const override;
    bool readTimestepInto(int timestep, float *const *targets) const override;
    bool readChannelsInto(int timestep, const std::vector<int> &wanted, float *const *targets) const override;
    bool hasVelocity() const override { return velocityFound; }
    bool velocityChoosable() const override { return true; }
    // The vector arrays as component pairs ("U_x", "U_y"), the one taken first.
    std::vector<std::pair<std::string, std::string>> velocityPairs() const override { return pairs; }
    // The scalar arrays and vector components that can be named as a pair.
    std::vector<std::string> velocityPairCandidates() const override { return candidates; }
    std::string timestepName(int timestep) const override { return source.timestepName(timestep); }
    std::string unreadableTimestepLine(int timestep) const override;
    std::string timestepLabel(int timestep) const override;
    int levelCount() const override { return plane.levelCount(); }
    int shownLevel() const override { return plane.level(); }
    std::string levelLabel(int index) const override;

    // The mesh the values lie on, null for a grid that needs no resampling.
    std::shared_ptr<const ResampledMesh> resampledMesh() const { return resampled; }

private:
    // Where one channel's values come from.
    struct Channel
    {
        std::string name;
        std::string array;      // empty: zeros
        bool cells = false;     // the array is cell data
        int component = -1;     // -1: the vector's length (or the one value of a scalar)
    };

    bool refuse(const std::string &reason) const;
    bool chooseVelocity(vtkDataSet *plane);
    void listChannels(vtkDataSet *plane);
    // The timestep's plane; the last one read is kept (the first from open()),
    // as a channel shown next is read from the same timestep.
    vtkSmartPointer<vtkDataSet> planeOf(int timestep, std::string &problem) const;
    // Channel's values of plane into nodeCount() floats at target.
    void fill(const Channel &channel, vtkDataSet *plane, float *target) const;

    Kind kind;
    std::string path;
    DatasetOptions options;
    VtkSource source;
    VtkPlane plane;
    std::vector<Channel> channels;
    bool velocityFound = false;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> candidates;
    std::shared_ptr<const ResampledMesh> resampled;
    std::size_t nodes = 0;
    mutable std::mutex keeping;
    mutable int keptTimestep = -1;
    mutable vtkSmartPointer<vtkDataSet> keptPlane;      // the plane of keptTimestep
};
