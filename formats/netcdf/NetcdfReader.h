#pragma once

#include "dataset/DatasetOptions.h"
#include "dataset/CfTime.h"
#include "formats/LibraryReader.h"
#include "formats/netcdf/DimensionRoles.h"
#include "formats/netcdf/NetcdfClassicLayout.h"
#include "formats/netcdf/NetcdfFile.h"
#include "formats/netcdf/NetcdfMesh.h"
#include "formats/netcdf/NetcdfSchema.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FieldSurvey;

// A NetCDF file following the CF conventions as a dataset: a rectilinear grid
// from two one-dimensional coordinate variables, a velocity pair, every other
// variable on the same grid as a scalar channel, an optional time dimension
// (the timesteps) and an optional further dimension (the level shown).
//
// Values are unpacked (scale_factor, add_offset); fill values, missing values
// and values outside the valid range become NaN. Axes that decrease are
// reversed and longitudes that jump back across the antimeridian unwrapped,
// so the grid always increases and the values land where they belong.
class NetcdfReader : public LibraryReader
{
public:
    NetcdfReader(const std::string &path, const DatasetOptions &options);

    // The file is named or starts like a NetCDF file (classic, 64-bit
    // offset, CDF-5 or HDF5).
    static bool looksLikeNetcdf(const std::string &path);

    bool open(GridGeometry &grid) override;
    // open() up to the grid: the coordinates of its columns and rows, which
    // buildGrid then makes the grid of.
    bool openAxes(std::vector<float> &columns, std::vector<float> &rows) override;
    // The grid of the file at path from its axes; false, with the line
    // written, when it is too large.
    static bool buildGrid(const std::string &path, GridGeometry &grid, const std::vector<float> &columns,
                          const std::vector<float> &rows);
    int channelCount() const override { return static_cast<int>(channels.size()); }
    int declaredTimesteps() const override { return timesteps; }
    std::string channelName(int channel) const override;
    std::string channelUnits(int channel) const override;
    bool readTimestep(int timestep, std::vector<std::vector<float>> &values) const override;
    // Only the channels wanted are read: a file of many variables costs what is shown.
    bool readChannelsInto(int timestep, const std::vector<int> &wanted, float *const *targets) const override;
    bool hasVelocity() const override { return velocityFound; }
    std::vector<std::pair<std::string, std::string>> velocityPairs() const override;
    bool velocityChoosable() const override { return true; }
    // readTimestep into nodeCount() floats at targets[k] for each channel k,
    // for a caller that wants the values in memory of its own (the reader
    // process's shared memory). On failure the targets hold no meaning.
    bool readTimestepInto(int timestep, float *const *targets) const override;
    // The grid's nodes; on a mesh the texels of the raster it is resampled onto.
    std::size_t nodeCount() const override;
    std::string timestepName(int timestep) const override;
    std::string unreadableTimestepLine(int timestep) const override;
    std::string timestepLabel(int timestep) const override;
    bool isGeographic() const override { return geographic; }
    bool isNorthUp() const override { return northUp; }
    bool nodeLongitudesLatitudes(std::vector<float> &longitudes, std::vector<float> &latitudes) const override;
    int levelCount() const override { return levels; }
    int shownLevel() const override { return level; }
    std::string levelLabel(int index) const override;
    std::vector<std::string> velocityPairCandidates() const override;
    bool hasMesh() const override { return mesh != nullptr; }
    bool probeMesh(int timestep, double x, double y, const std::vector<int> &wanted,
                   std::vector<float> &values) const override;
    // The mesh the file's grid is, when it is not rectilinear; else null.
    const NetcdfMesh *meshGrid() const { return mesh.get(); }

    // Variables of the shape a velocity component needs (numeric, on two or
    // more dimensions), in file order. Valid after open, even a refused one.
    std::vector<std::string> velocityCandidates() const;

    // The refusal line for the file at path, written with the blank line after it.
    static bool refuse(const std::string &path, const std::string &reason);
    // timestepName() and unreadableTimestepLine() of the file at path.
    static std::string timestepName(const std::string &path, int timestep);
    static std::string unreadableTimestepLine(const std::string &path, int timestep);

private:
    // How one channel's values come out of its variable.
    struct Channel
    {
        int variable = -1;          // -1: a channel of zeros (velocity z)
        std::string name;
        std::string units;
        double scale = 1.0;
        double offset = 0.0;
        bool hasFill = false;
        double fill = 0.0;
        std::vector<double> missing;
        double validMin = 0.0;
        double validMax = 0.0;
        bool hasValidMin = false;
        bool hasValidMax = false;
        double unsignedRange = 0.0;  // 2^bits for signed storage of unsigned values (_Unsigned), else 0
    };

    bool refuse(const std::string &reason) const { return refuse(path, reason); }
    // The velocity pair among the fields of an unstructured mesh (which the
    // survey of gridded fields does not see).
    bool chooseMeshPair(int &u, int &v);
    // The pair by the naming rules among variables of equal signature(k)
    // (empty: k cannot hold a component).
    bool choosePairBy(const std::function<std::string(int)> &signature, int &u, int &v);
    // The file's grid as a mesh when it is one (mesh set); false when the
    // mesh is refused, with the line written.
    bool findMesh(int u, int v);
    // The roles of the velocity's dimensions on the mesh: its grid dimensions
    // as x (and y), staggered ones counting as their mass dimensions.
    DimensionRoles meshRoles(int u) const;
    // Channels of a timestep on the mesh: each one's mesh values, the
    // velocity turned to east and north, gathered onto the raster.
    bool readMeshChannels(int timestep, const std::vector<int> &wanted, float *const *targets) const;
    // Channel k's mesh values at timestep (velocity turned).
    bool meshValues(int timestep, int channel, std::vector<float> &values) const;
    bool readMeshChannel(const Channel &channel, int timestep, std::vector<float> &values) const;
    static float unpackValue(const Channel &channel, double packed);
    // The velocity pair, or u and v -1 for a dataset without velocity.
    bool choosePair(const FieldSurvey &survey, int &u, int &v);
    // The grid, time and level of the roles found.
    bool chooseAxes();
    // The axis of dimension from its coordinate variable (-1: index coordinates).
    bool readAxis(int dimension, int coordinate, bool longitude, std::vector<float> &axis, bool &reversed);
    bool chooseTime();
    // The grid mapping of variable: north up and the nodes' longitudes and
    // latitudes for a grid in projection coordinates.
    void locateNodes(const NetcdfVariable &variable, const std::vector<float> &columns, const std::vector<float> &rows);
    bool chooseLevel();
    // Marks unreadable the timesteps whose data lies beyond the end of a classic file.
    void markCutTimesteps(const NetcdfClassicLayout &layout);
    Channel describeChannel(int variable) const;
    bool fitsGrid(const NetcdfVariable &variable) const;
    // Writes nodeCount() values of the channel into values.
    bool readChannel(const Channel &channel, int timestep, float *values) const;
    // readChannel from a slab read as Packed values.
    template <typename Packed>
    bool readUnpacked(const Channel &channel, const std::vector<std::size_t> &start,
                      const std::vector<std::size_t> &count, std::size_t xStride, std::size_t yStride,
                      float *values) const;
    template <typename Packed>
    void unpack(const Channel &channel, const Packed *slab, std::size_t xStride, std::size_t yStride,
                float *values) const;

    std::string path;
    DatasetOptions options;
    NetcdfFile file;
    NetcdfSchema schema;
    std::vector<Channel> channels;
    std::vector<int> fieldVariables;    // variables that can be shown as a field (FieldSurvey), in file order
    DimensionRoles roles;               // of the velocity's dimensions
    int xDimension = -1;
    int yDimension = -1;
    int timeDimension = -1;
    int levelDimension = -1;
    std::size_t nx = 0;
    std::size_t ny = 0;
    bool xReversed = false;
    bool yReversed = false;
    bool geographic = false;
    bool northUp = false;               // a longitude-latitude map or a grid in projection coordinates
    std::vector<float> nodeLongitudes;  // of every node, j * nx + i, for a grid in projection coordinates
    std::vector<float> nodeLatitudes;
    int timesteps = 0;
    std::vector<double> times;          // the time coordinate, when there is one
    std::vector<bool> timeReadable;     // [k]: timestep k's time follows on from the ones before, its data in the file
    std::string timeUnits;
    CfTime timeDecoder{std::string()};  // decodes "X since DATE" units in the file's calendar
    int levels = 0;
    int level = 0;
    std::vector<double> levelValues;
    std::string levelUnits;
    bool velocityPairMissing = false;   // open() found no pair and none was named
    std::unique_ptr<NetcdfMesh> mesh;   // the grid when it is a mesh
    // The mesh values the last probes read, channel by channel, of probedTimestep.
    mutable std::mutex probing;
    mutable int probedTimestep = -1;
    mutable std::map<int, std::vector<float>> probedValues;
    bool velocityFound = false;         // channels 0 and 1 hold a velocity pair
    bool accepted = false;              // open() accepted the file
    std::vector<std::pair<int, int>> foundPairs;  // the velocity pairs the file holds, the one taken first
};
