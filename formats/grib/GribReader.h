#pragma once

#include "dataset/DatasetOptions.h"
#include "formats/LibraryReader.h"
#include "formats/grib/GribField.h"
#include "formats/grib/GribFile.h"
#include "formats/grib/GribGrid.h"
#include "formats/grib/ScratchBuffer.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A GRIB 1 or GRIB 2 file (read with ECMWF's ecCodes) as a dataset. Fields
// are grouped into variables by parameter and type of level; each variable
// is a channel named by its short name ("2t", "t (isobaricInhPa)" where a
// short name exists on several types of level). The velocity is a pair of
// wind or current components found by parameter (u/v, 10u/10v, 100u/100v,
// UGRD/VGRD) or named by the user. The timesteps are the validity times; the
// velocity's levels (pressure from the ground up, heights and depths
// increasing), else its ensemble members, are the further dimension.
//
// open() reads the headers of the fields only; a timestep decodes just the
// fields its channels show, several at once.
class GribReader : public LibraryReader
{
public:
    GribReader(const std::string &path, const DatasetOptions &options);

    // The file is named like a GRIB file or begins with "GRIB".
    static bool looksLikeGrib(const std::string &path);

    bool open(GridGeometry &grid) override;
    bool openAxes(std::vector<float> &columns, std::vector<float> &rows) override;
    std::size_t nodeCount() const override { return grid ? grid->nodeCount() : 0; }
    bool readTimestepInto(int timestep, float *const *targets) const override;
    bool readChannelsInto(int timestep, const std::vector<int> &wanted, float *const *targets) const override;
    bool hasVelocity() const override { return velocityFound; }
    std::vector<std::pair<std::string, std::string>> velocityPairs() const override;
    bool velocityChoosable() const override { return true; }
    int channelCount() const override { return static_cast<int>(channels.size()); }
    int declaredTimesteps() const override { return static_cast<int>(times.size()); }
    std::string channelName(int channel) const override;
    std::string channelUnits(int channel) const override;
    bool readTimestep(int timestep, std::vector<std::vector<float>> &values) const override;
    std::string timestepName(int timestep) const override;
    std::string unreadableTimestepLine(int timestep) const override;
    std::string timestepLabel(int timestep) const override;
    bool isGeographic() const override { return true; }
    int levelCount() const override { return static_cast<int>(levelEntries.size()); }
    int shownLevel() const override { return level; }
    std::string levelLabel(int index) const override;
    std::vector<std::string> velocityPairCandidates() const override;

private:
    // The fields of one parameter on one type of level.
    struct Variable
    {
        std::string shortName;
        long paramId = 0;
        std::string typeOfLevel;
        std::string name;                // long name, "2 metre temperature"
        std::string units;
        std::string channelName;         // the short name, with the type of level where the name repeats
        std::vector<std::size_t> fields; // into GribReader::fields
        std::vector<std::pair<double, double>> levels;  // (level or top, bottom), as a meteorologist reads them
        std::vector<long> members;       // ascending; empty outside an ensemble
        std::string gridKey;             // the grid of its first field
    };
    // Where a channel's values come from at each timestep.
    struct Channel
    {
        int variable = -1;               // -1: velocity z (zeros), or no velocity
        std::vector<long> fieldAt;       // [timestep]: index into fields, -1 when the variable has none then
        // A grid-relative velocity component turned to east or north: the
        // other component's fields, and which of the two this one is.
        std::vector<long> partnerAt;
        bool northward = false;
    };

    bool refuse(const std::string &reason) const;
    bool readCatalogue();
    void groupVariables();
    bool choosePair(int &u, int &v);
    bool chooseLevel(const Variable &velocity);
    Channel channelOf(int variable) const;
    // Buffers of one decoding, kept between reads: fresh ones for a global
    // field cost more in page faults than decoding it.
    struct Scratch
    {
        ScratchBuffer bytes;
        ScratchBuffer values;
    };
    bool readField(long field, float *target) const;
    // Decodes field into scratch.values (pointCount() doubles, NaN where missing).
    bool decode(long field, Scratch &scratch) const;
    // Decodes the grid-relative components u and v, turns them to east and
    // north and writes those asked for (a null target is not written).
    bool readVelocityPair(long u, long v, float *uTarget, float *vTarget) const;
    // One channel's values at timestep t into target.
    bool readChannel(const Channel &channel, std::size_t t, float *target) const;
    bool chooseGrid(const GribField &first);
    std::unique_ptr<Scratch> takeScratch() const;
    void giveBack(std::unique_ptr<Scratch> scratch) const;
    std::string levelText(const Variable &variable, std::size_t level) const;
    std::string levelsText(const Variable &variable) const;

    std::string path;
    DatasetOptions options;
    GribFile file;
    std::vector<GribField> fields;
    std::vector<Variable> variables;
    std::vector<Channel> channels;
    std::unique_ptr<GribGrid> grid;
    bool turnsVelocity = false;                // the velocity is grid-relative on a grid whose axes turn
    std::string gridKey;
    std::vector<long long> times;              // validity times of the timesteps, minutes since 1970, ascending
    // The further dimension: the velocity's levels, or else its members.
    std::vector<std::string> levelEntries;
    bool levelsAreMembers = false;
    int level = 0;
    int levelVariable = -1;                    // the velocity's variable, whose levels the dimension holds
    bool velocityPairMissing = false;
    bool velocityFound = false;
    bool accepted = false;
    std::vector<std::pair<int, int>> foundPairs;   // (u, v) variables, the one shown first
    mutable std::mutex scratchGuard;
    mutable std::vector<std::unique_ptr<Scratch>> spareScratch;
};
