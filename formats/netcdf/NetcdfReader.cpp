/*
 * Turns a NetCDF file into a grid, a list of channels and arrays of floats, one value per grid
 * node, for a chosen timestep. The set-up in openAxes runs first and in a fixed order: header,
 * velocity pair, mesh or axes, time, level, then channels, with later steps using the members the
 * earlier ones set. The read functions are const and work from that state, fetching one slab per
 * variable from the file. A rectilinear grid is copied with strides and turned where an axis was
 * reversed; a field on a mesh is read on its nodes or cells and gathered onto a raster. Set-up
 * failures go through refuse, which prints the reason, while failed reads just return false.
 */
#include "formats/netcdf/NetcdfReader.h"

#include "dataset/Dataset.h"
#include "dataset/GridGeometry.h"
#include "formats/netcdf/CfUnits.h"
#include "formats/netcdf/FieldSurvey.h"
#include "formats/netcdf/GridMapping.h"
#include "formats/netcdf/VelocityPairing.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>

namespace {

// Larger slabs than this are refused rather than allocated: a header may
// declare any size.
const std::size_t maxNodes = static_cast<std::size_t>(GridGeometry::maxNodes);

std::string lower(const std::string &text)
{
    return CfUnits::lower(text);
}

// The comparison is exact, so case counts: looksLikeNetcdf lowers the extension before asking,
// while chooseAxes compares standard_name as it is written in the file.
bool isOneOf(const std::string &text, std::initializer_list<const char *> choices)
{
    for (const char *choice : choices) {
        if (text == choice)
            return true;
    }
    return false;
}

bool isLongitudeUnits(const std::string &units)
{
    return CfUnits::isLongitude(units);
}

bool isLatitudeUnits(const std::string &units)
{
    return CfUnits::isLatitude(units);
}

// The CF default fill value of a type, which marks values never written.
bool defaultFill(int type, double &fill)
{
    // On false, fill is left as it was, so a caller must go by the returned flag and not by the
    // value. The float constant is widened to double just as a stored float is when unpack
    // compares it, which is what lets an exact == find it.
    switch (type) {
    case NC_SHORT: fill = NC_FILL_SHORT; return true;
    case NC_USHORT: fill = NC_FILL_USHORT; return true;
    case NC_INT: fill = NC_FILL_INT; return true;
    case NC_UINT: fill = NC_FILL_UINT; return true;
    case NC_FLOAT: fill = static_cast<double>(NC_FILL_FLOAT); return true;
    case NC_DOUBLE: fill = NC_FILL_DOUBLE; return true;
    // Compared as the doubles the library reads them as, like the values.
    case NC_INT64: fill = static_cast<double>(NC_FILL_INT64); return true;
    case NC_UINT64: fill = static_cast<double>(NC_FILL_UINT64); return true;
    default: return false;   // bytes have no default fill, as CF says
    }
}

std::string joined(const std::vector<std::string> &names)
{
    // An empty list gives the word "none", so that the report lines and refusals built from it
    // still read as sentences.
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? std::string("none") : text;
}

std::string formatNumber(double value)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point and leaves out thousands separators whatever
    // global locale the program runs under. The stream's default precision of six significant
    // digits applies: 1234567 comes out as 1.23457e+06.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

} // namespace

// Only stores its arguments; no file is touched before open or openAxes is called.
NetcdfReader::NetcdfReader(const std::string &path, const DatasetOptions &options)
    : path(path),
      options(options)
{
}

bool NetcdfReader::looksLikeNetcdf(const std::string &path)
{
    // By its name too, so that a damaged file is refused as the NetCDF file it claims to be.
    const std::size_t dot = path.rfind('.');
    // A dot in a directory name does no harm: for "run.1/data" the text after the last dot is
    // "1/data", which matches no extension, and the decision falls to the first bytes of the file.
    const std::string extension = dot == std::string::npos ? std::string() : lower(path.substr(dot + 1));
    if (isOneOf(extension, {"nc", "nc4", "cdf", "netcdf"}))
        return true;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char magic[8] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    // Classic files start with the letters CDF and a version byte, so four bytes are enough here;
    // the HDF5 signature that marks NetCDF-4 files needs all eight. A shorter file fails both
    // tests through got, not through the zeros left in magic.
    if (got >= 4 && magic[0] == 'C' && magic[1] == 'D' && magic[2] == 'F'
        && (magic[3] == 1 || magic[3] == 2 || magic[3] == 5))
        return true;
    static const unsigned char hdf5[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    return got == 8 && std::memcmp(magic, hdf5, 8) == 0;
}

bool NetcdfReader::refuse(const std::string &path, const std::string &reason)
{
    // The constant false lets a caller report and fail in one return statement.
    std::cerr << "+ Error reading NetCDF file:" << path << ": " << reason << std::endl << std::endl;
    return false;
}

std::vector<std::string> NetcdfReader::velocityCandidates() const
{
    // The names come from fieldVariables, so the list is empty until openAxes has surveyed the
    // header. choosePairBy uses it in its refusal, which is why the survey's result is stored
    // before a pair is chosen.
    std::vector<std::string> names;
    for (int k : fieldVariables)
        names.push_back(schema.variables[static_cast<std::size_t>(k)].name);
    return names;
}

std::vector<std::string> NetcdfReader::velocityPairCandidates() const
{
    // A file refused for another reason offers no candidates: the list is given only once openAxes
    // has run to its end or velocityPairMissing is set.
    return velocityPairMissing || accepted ? velocityCandidates() : std::vector<std::string>();
}

bool NetcdfReader::open(GridGeometry &grid)
{
    std::vector<float> columns;
    std::vector<float> rows;
    // The order of the two calls matters: openAxes fills columns and rows, and a failure there
    // skips buildGrid, which would otherwise work on empty or half-filled axes.
    if (!openAxes(columns, rows) || !buildGrid(path, grid, columns, rows))
        return false;
    // The report ends as every format's does.
    std::cout << "Timesteps: " << timesteps << std::endl;
    return true;
}

bool NetcdfReader::buildGrid(const std::string &path, GridGeometry &grid, const std::vector<float> &columns,
                             const std::vector<float> &rows)
{
    // readAxis limits the length of each axis on its own, so the product of the two is still
    // unchecked at this point; a false from setAxes is reported as that product being too large.
    if (!grid.setAxes(columns, rows))
        return refuse(path, "the grid of " + std::to_string(columns.size()) + " x " + std::to_string(rows.size())
                                + " nodes is too large.");
    return true;
}

bool NetcdfReader::openAxes(std::vector<float> &columns, std::vector<float> &rows)
{
    std::cout << "- Loading NetCDF file '" << path << "' ... " << std::endl;
    std::string error;
    if (!file.open(path, error))
        return refuse("it is not a NetCDF file the library can open (" + error + ").");
    if (!file.describe(schema, error))
        return refuse("its header cannot be read (" + error + ").");
    // The layout is read from the path by itself, apart from the library's view of the file. The
    // result is kept in laidOut because the cut timesteps can only be marked at the end, once the
    // channels and the number of timesteps are known.
    NetcdfClassicLayout layout;
    const bool laidOut = layout.read(path);
    if (layout.headerCut())
        return refuse("it ends within its header (the file is cut short).");
    const FieldSurvey survey(schema);
    // Stored before the pair is chosen, because a refused --velocity lists these variables as
    // candidates.
    fieldVariables = survey.fields();
    int u = -1;
    int v = -1;
    // A grid from a file of its own (--grid) is taken as a mesh, whatever its fields' shape.
    const bool unstructured = NetcdfMesh::hasUnstructuredMesh(schema) || !options.gridPath.empty();
    if (unstructured) {
        // The survey's reason for having nothing to show is not asked for here, since a field on a
        // mesh may have a single dimension, with one value per node or cell.
        if (!chooseMeshPair(u, v))
            return false;
    } else {
        const std::string nothingToShow = survey.whyNothingToShow();
        if (!nothingToShow.empty()) {
            // An attribute that names a separate grid file explains more than the survey's general
            // reason, so it takes precedence in the message.
            const std::string elsewhere = NetcdfMesh::gridHeldElsewhere(schema);
            return refuse(elsewhere.empty() ? nothingToShow : elsewhere);
        }
        if (!choosePair(survey, u, v))
            return false;
    }
    // Without a velocity the first field in file order gives the grid, and is shown first.
    int shaping = u >= 0 ? u : fieldVariables.empty() ? -1 : fieldVariables.front();
    // Last resort for a mesh whose survey found no field: the first numeric variable with a mesh
    // attribute is taken. The test of shaping in the loop condition ends the search at that first
    // hit.
    for (std::size_t k = 0; unstructured && shaping < 0 && k < schema.variables.size(); ++k) {
        const NetcdfVariable &variable = schema.variables[k];
        if (variable.isNumeric() && !variable.text("mesh").empty())
            shaping = static_cast<int>(k);
    }
    if (shaping < 0)
        return refuse("it holds no variable of two or more dimensions to show.");
    // A grid that is no mesh also returns true here and leaves mesh null; from this point on a
    // null mesh means a rectilinear grid.
    if (!findMesh(shaping, v))
        return false;
    if (mesh) {
        // The axes of a mesh are those of the raster it is resampled onto, not coordinates stored
        // in the file, so they need neither chooseAxes nor readAxis.
        roles = meshRoles(shaping);
        columns = mesh->resampled().raster().columnXs();
        rows = mesh->resampled().raster().rowYs();
    } else {
        roles = survey.roles(shaping);
        if (!chooseAxes())
            return false;
        // chooseAxes must have run, as it sets both dimensions and geographic. Only the x axis can
        // be unwrapped as longitude, and only on a geographic grid; y is passed false because
        // latitudes have no turn to run across.
        if (!readAxis(xDimension, roles.xCoordinate, geographic, columns, xReversed)
            || !readAxis(yDimension, roles.yCoordinate, false, rows, yReversed))
            return false;
    }
    // Both must be settled before the channels are listed: fitsGrid accepts a variable by
    // comparing its dimensions with timeDimension and levelDimension, and markCutTimesteps relies
    // on them too.
    if (!chooseTime() || !chooseLevel())
        return false;
    locateNodes(schema.variables[static_cast<std::size_t>(shaping)], columns, rows);

    velocityFound = u >= 0;
    // The first three channels have fixed places: 0 and 1 are the velocity's components and 2 is
    // z, whether or not the file has a velocity. The variables on the grid follow from 3 in file
    // order. A file holding u, v and temp thus gives u, v, Velocity z, u, v, temp. The mesh
    // functions rely on 0 and 1 being the velocity.
    if (velocityFound) {
        channels.push_back(describeChannel(u));
        channels.push_back(describeChannel(v));
    } else {
        // Never read: the dataset has no velocity.
        channels.resize(2);
        std::cout << "- The dataset has no velocity: arrows and streamlines are off; choose a pair with "
                     "--velocity U,V."
                  << std::endl;
    }
    Channel z;
    z.name = "Velocity z";
    channels.push_back(z);
    std::vector<std::string> scalars;
    std::vector<std::string> skipped;
    // Every variable on the grid is a channel, the velocity's too (a user colours by the zonal wind).
    for (std::size_t k = 0; k < schema.variables.size(); ++k) {
        const NetcdfVariable &variable = schema.variables[k];
        const int index = static_cast<int>(k);
        // Coordinates, bounds and grid mappings describe the others: no channels, and not skipped either.
        if (!survey.isDataVariable(index) && variable.isNumeric())
            continue;
        if (mesh && mesh->placesNodes(index))
            continue;
        if (!fitsGrid(variable)) {
            skipped.push_back(variable.name);
            continue;
        }
        channels.push_back(describeChannel(index));
        scalars.push_back(variable.name);
    }
    std::cout << "- Channels: " << joined(scalars) << "." << std::endl;
    if (!skipped.empty())
        std::cout << "- Not on the grid, skipped: " << joined(skipped) << "." << std::endl;
    if (laidOut)
        markCutTimesteps(layout);
    accepted = true;
    return true;
}

std::vector<std::pair<std::string, std::string>> NetcdfReader::velocityPairs() const
{
    std::vector<std::pair<std::string, std::string>> names;
    // foundPairs is filled by choosePairBy when it searches by itself, also under the option for
    // no velocity. It stays empty when the user named the pair, because that branch returns before
    // the search.
    for (const auto &pair : foundPairs)
        names.emplace_back(schema.variables[static_cast<std::size_t>(pair.first)].name,
                           schema.variables[static_cast<std::size_t>(pair.second)].name);
    return names;
}

void NetcdfReader::markCutTimesteps(const NetcdfClassicLayout &layout)
{
    // A classic file cut short reads its lost bytes as zeros, also where a
    // record's time survived: a timestep any of whose slabs lies beyond the
    // end of the file is unreadable.
    int cut = timesteps;
    for (const Channel &channel : channels) {
        if (channel.variable < 0)
            continue;
        const NetcdfVariable &variable = schema.variables[static_cast<std::size_t>(channel.variable)];
        const std::size_t whole = layout.wholeSlabs(channel.variable);
        if (variable.dimensions.empty() || whole == NetcdfClassicLayout::notKnown)
            continue;
        // Whole slabs are counted along the first dimension, so what a loss means depends on it.
        // With time first, 10 timesteps and whole counts of 7 for one variable and 6 for another,
        // cut becomes 6. With level first, only the level being shown has to be whole. With
        // another dimension first, a missing slab spoils every timestep, and cut becomes 0.
        const int leading = variable.dimensions.front();
        if (leading == timeDimension)
            cut = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(cut), whole));
        else if (leading == levelDimension ? static_cast<std::size_t>(level) >= whole
                                           : whole < schema.dimensions[static_cast<std::size_t>(leading)].length)
            cut = 0;
    }
    if (cut >= timesteps)
        return;
    // Without a time dimension chooseTime leaves timeReadable empty, which stands for readable, so
    // it has to be sized before a part of it can be cleared.
    if (timeReadable.empty())
        timeReadable.assign(static_cast<std::size_t>(timesteps), true);
    // Entries are only turned to false, so timesteps before the cut that chooseTime already marked
    // unreadable stay that way.
    std::fill(timeReadable.begin() + cut, timeReadable.end(), false);
    std::cout << "- The file ends before the data of timestep " << cut << ": it is shorter than its header declares."
              << std::endl;
}

bool NetcdfReader::choosePair(const FieldSurvey &survey, int &u, int &v)
{
    // An empty signature keeps a variable out of a velocity pair; here that is every variable the
    // survey does not count as a field.
    return choosePairBy([&](int k) {
        return survey.isField(k) ? survey.roles(k).gridSignature(schema, schema.variables[static_cast<std::size_t>(k)])
                                 : std::string();
    }, u, v);
}

bool NetcdfReader::chooseMeshPair(int &u, int &v)
{
    // On an unstructured mesh a field's grid is its dimensions longer than one.
    return choosePairBy([&](int k) {
        const NetcdfVariable &variable = schema.variables[static_cast<std::size_t>(k)];
        // Text, scalars and a variable on a single dimension that has a coordinate variable get
        // the empty signature and so cannot be half of a velocity.
        if (!variable.isNumeric() || variable.dimensions.empty()
            || (variable.dimensions.size() == 1 && schema.coordinateVariable(variable.dimensions[0]) >= 0))
            return std::string();
        // The prefix keeps the signature from being empty when all dimensions have length one. For
        // dimensions 0 of length 24, 3 of length 1 and 5 of length 5000 the result is "mesh:0,5,",
        // so two components that differ only in a dimension of length one still match.
        std::string signature = "mesh:";
        for (int d : variable.dimensions) {
            if (schema.dimensions[static_cast<std::size_t>(d)].length != 1)
                signature += std::to_string(d) + ",";
        }
        return signature;
    }, u, v);
}

bool NetcdfReader::choosePairBy(const std::function<std::string(int)> &signature, int &u, int &v)
{
    // There are three results: true with both indices set, true with both at -1 for a dataset
    // without velocity, and false after a refusal. Callers must therefore test u as well as the
    // returned flag.
    u = v = -1;
    if (!options.noVelocity && !options.velocityU.empty() && options.velocityV.empty())
        return refuse("its velocity is two variables, named with --velocity U,V, not the one name '"
                      + options.velocityU + "'.");
    if (!options.noVelocity && (!options.velocityU.empty() || !options.velocityV.empty())) {
        u = schema.findVariable(options.velocityU);
        v = schema.findVariable(options.velocityV);
        // The index tests have to come first, because signature uses its argument to index
        // schema.variables.
        if (u < 0 || v < 0 || signature(u).empty() || signature(v).empty())
            return refuse("it has no variables '" + options.velocityU + "' and '" + options.velocityV
                          + "' that can hold a velocity; candidates: " + joined(velocityCandidates()) + ".");
        if (signature(u) != signature(v))
            return refuse("'" + options.velocityU + "' and '" + options.velocityV
                          + "' lie on different dimensions (a staggered grid), which is not supported yet.");
        std::cout << "- Velocity: " << options.velocityU << ", " << options.velocityV << " (chosen)." << std::endl;
        return true;
    }
    std::vector<VelocityPairing::Variable> described;
    for (std::size_t k = 0; k < schema.variables.size(); ++k) {
        const NetcdfVariable &variable = schema.variables[k];
        const int index = static_cast<int>(k);
        // Variables with an empty signature are listed too instead of being left out: the
        // positions in a found pair are used directly as variable indices, which holds only while
        // this list runs parallel to schema.variables.
        described.push_back({variable.name, variable.text("standard_name"), variable.text("long_name"), signature(index)});
    }
    const std::vector<VelocityPairing::Pair> pairs = VelocityPairing::find(described);
    const auto name = [this](int k) { return schema.variables[static_cast<std::size_t>(k)].name; };
    // Filled before the option for no velocity is looked at, so that velocityPairs can still offer
    // the pairs when the velocity is switched off.
    foundPairs.clear();
    for (const VelocityPairing::Pair &pair : pairs)
        foundPairs.emplace_back(pair.u, pair.v);
    if (options.noVelocity) {
        std::cout << "- Velocity: none (chosen)." << std::endl;
        return true;
    }
    if (pairs.empty()) {
        int a = -1;
        int b = -1;
        // Asked only when no proper pair exists. Components that belong together but lie on
        // different dimensions are refused, while a file with no such components is accepted
        // without a velocity.
        if (VelocityPairing::findMismatched(described, a, b))
            return refuse("its velocity '" + name(a) + "' and '" + name(b)
                          + "' lies on different dimensions (a staggered grid), which is not supported yet.");
        return true;   // a dataset without velocity
    }
    u = pairs.front().u;
    v = pairs.front().v;
    std::cout << "- Velocity: " << name(u) << ", " << name(v) << "." << std::endl;
    if (pairs.size() > 1) {
        std::vector<std::string> others;
        for (std::size_t k = 1; k < pairs.size(); ++k)
            others.push_back(name(pairs[k].u) + "," + name(pairs[k].v));
        std::cout << "- Other velocity pairs (choose with --velocity U,V): " << joined(others) << "." << std::endl;
    }
    return true;
}

bool NetcdfReader::chooseAxes()
{
    const int x = roles.x;
    const int y = roles.y;
    xDimension = x;
    yDimension = y;
    nx = schema.dimensions[static_cast<std::size_t>(x)].length;
    ny = schema.dimensions[static_cast<std::size_t>(y)].length;
    // Two-dimensional latitude or longitude on the grid's dimensions: the
    // grid is curvilinear, and the index axes would misplace every value.
    for (const NetcdfVariable &variable : schema.variables) {
        const std::string standard = variable.text("standard_name");
        const std::string units = variable.text("units");
        const bool geo = isOneOf(standard, {"latitude", "longitude"}) || isLongitudeUnits(units) || isLatitudeUnits(units);
        const bool onGrid = variable.dimensions.size() >= 2
            && std::find(variable.dimensions.begin(), variable.dimensions.end(), x) != variable.dimensions.end()
            && std::find(variable.dimensions.begin(), variable.dimensions.end(), y) != variable.dimensions.end();
        // Two-dimensional coordinates are a reason to refuse only if x or y lacks a coordinate of
        // its own. A file with one-dimensional coordinates for both and longitude and latitude
        // fields besides is shown on the one-dimensional ones.
        if (geo && onGrid && (roles.xCoordinate < 0 || roles.yCoordinate < 0))
            return refuse("its grid is curvilinear (two-dimensional coordinate '" + variable.name
                          + "'), which is not supported yet.");
    }
    const auto isGeoAxis = [this](int c, bool longitude) {
        if (c < 0)
            return false;
        const NetcdfVariable &coordinate = schema.variables[static_cast<std::size_t>(c)];
        const std::string units = coordinate.text("units");
        const std::string standard = coordinate.text("standard_name");
        // Units of longitude or latitude are enough by themselves. The standard name counts only
        // together with units that begin with "degree": "longitude" in "degrees" is accepted,
        // "longitude" in "radians" or without units is not, and neither is "grid_longitude" in
        // "degrees".
        return longitude ? isLongitudeUnits(units) || (standard == "longitude" && lower(units).find("degree") == 0)
                         : isLatitudeUnits(units) || (standard == "latitude" && lower(units).find("degree") == 0);
    };
    // Both axes must qualify. If only one does, the grid is treated as plain x and y, and readAxis
    // leaves its x values without unwrapping.
    geographic = isGeoAxis(roles.xCoordinate, true) && isGeoAxis(roles.yCoordinate, false);
    return true;
}

void NetcdfReader::locateNodes(const NetcdfVariable &variable, const std::vector<float> &columns,
                               const std::vector<float> &rows)
{
    // Cleared ahead of the early returns, since an empty nodeLongitudes is how
    // nodeLongitudesLatitudes tells that there is nothing to give.
    nodeLongitudes.clear();
    nodeLatitudes.clear();
    GridMapping mapping = GridMapping::of(schema, variable, roles.xCoordinate, roles.yCoordinate);
    // Set before the return for unprojected grids, so a geographic grid is north up as well
    // although no node positions are worked out for it.
    northUp = geographic || mapping.isProjected();
    if (!mapping.isProjected())
        return;
    std::cout << "- Grid in projection coordinates: " << (mapping.name().empty() ? "?" : mapping.name()) << " ('"
              << mapping.variableName() << "'), shown north up";
    // Four floats per node besides the values: beyond this the read-out goes without.
    const std::size_t largest = 16u << 20;
    // The limit is 16777216 nodes: a grid of 4096 x 4096 just passes, one of 5000 x 4000 does not.
    // Only the read-out's positions are given up; the grid itself is still shown.
    if (columns.size() * rows.size() > largest) {
        std::cout << "; too many nodes for longitudes and latitudes in the read-out." << std::endl;
        return;
    }
    if (!mapping.locate(columns, rows, nodeLongitudes, nodeLatitudes)) {
        std::cout << "; no longitudes and latitudes in the read-out: " << mapping.problem() << "." << std::endl;
        return;
    }
    std::cout << "; the read-out gives longitude and latitude." << std::endl;
}

// On success axis holds at least two finite values that rise strictly, whatever direction the file
// uses. reversed records that the file runs the other way, and unpack needs it to put each value
// at its node.
bool NetcdfReader::readAxis(int dimension, int c, bool longitude, std::vector<float> &axis, bool &reversed)
{
    const NetcdfDimension &dim = schema.dimensions[static_cast<std::size_t>(dimension)];
    reversed = false;
    if (dim.length < 2)
        return refuse("dimension '" + dim.name + "' has " + std::to_string(dim.length)
                      + " nodes; an axis needs at least two.");
    if (dim.length > maxNodes)
        return refuse("dimension '" + dim.name + "' declares " + std::to_string(dim.length)
                      + " nodes, more than a grid may have.");
    const int sameName = schema.findVariable(dim.name);
    // Reached when no coordinate was assigned although a variable bears the dimension's name. If
    // it is one-dimensional, its own dimension is another one, for instance 181 values against a
    // dimension of 180, and falling back to index coordinates would hide that. A variable of more
    // dimensions is passed over and indices are used.
    if (c < 0 && sameName >= 0) {
        const NetcdfVariable &named = schema.variables[static_cast<std::size_t>(sameName)];
        if (named.dimensions.size() == 1) {
            const std::size_t length = schema.dimensions[static_cast<std::size_t>(named.dimensions[0])].length;
            return refuse("coordinate variable '" + named.name + "' has " + std::to_string(length)
                          + " values for dimension '" + dim.name + "' of " + std::to_string(dim.length) + ".");
        }
    }
    std::vector<double> values(dim.length);
    if (c < 0) {
        for (std::size_t k = 0; k < dim.length; ++k)
            values[k] = static_cast<double>(k);
        std::cout << "- Dimension '" << dim.name << "' has no coordinate variable: index coordinates 0, 1, 2, ... are used."
                  << std::endl;
    } else {
        const NetcdfVariable &coordinate = schema.variables[static_cast<std::size_t>(c)];
        std::string error;
        if (!coordinate.isNumeric())
            return refuse("coordinate variable '" + coordinate.name + "' does not hold numbers.");
        if (!file.readValues(c, {0}, {dim.length}, values, error))
            return refuse("coordinate variable '" + coordinate.name + "' cannot be read (" + error + ").");
        // Neutral starting values, so a coordinate without these attributes keeps its numbers.
        // They are applied before the checks below, which thus judge the final coordinates.
        double scale = 1.0;
        double offset = 0.0;
        coordinate.number("scale_factor", scale);
        coordinate.number("add_offset", offset);
        for (double &value : values)
            value = value * scale + offset;
    }
    const std::string name = c >= 0 ? schema.variables[static_cast<std::size_t>(c)].name : dim.name;
    // Tested before the order is, so that a NaN or infinity is reported for what it is and not as
    // an axis that fails to be monotonic.
    for (double value : values) {
        if (!std::isfinite(value))
            return refuse("coordinate variable '" + name + "' holds a value that is not a finite number.");
    }
    if (longitude) {
        // Longitudes that jump by a turn across the antimeridian run on
        // in the direction they were going.
        double shift = 0.0;
        double before = values.front();
        // For 175, 180, -175, -170 the step to -175 is -355, so shift becomes 360 and the axis
        // runs 175, 180, 185, 190. before must keep the raw value: compared with the shifted 185,
        // the step to -170 would again look like a jump and add a second turn.
        for (std::size_t k = 1; k < values.size(); ++k) {
            const double raw = values[k];
            if (raw - before < -180.0)
                shift += 360.0;
            else if (raw - before > 180.0)
                shift -= 360.0;
            before = raw;
            values[k] = raw + shift;
        }
    }
    // Comparing the two ends is enough to pick the direction; an axis that wavers in between is
    // caught by the loop below.
    if (values.front() > values.back()) {
        std::reverse(values.begin(), values.end());
        reversed = true;
    }
    axis.resize(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        axis[k] = static_cast<float>(values[k]);
        // The order is checked after narrowing to float because the grid works with the floats:
        // 100000000 and 100000001 differ as doubles but become the same float, and the axis is
        // refused. The negated comparison turns down equal neighbours too.
        if (!std::isfinite(axis[k]) || (k > 0 && !(axis[k] > axis[k - 1])))
            return refuse("coordinate variable '" + name + "' is not strictly monotonic.");
    }
    return true;
}

bool NetcdfReader::chooseTime()
{
    timesteps = 1;
    timeDimension = roles.time;
    // Without a time dimension the file counts as one timestep. timeReadable then stays empty,
    // which readChannelsInto takes to mean readable.
    if (timeDimension < 0)
        return true;
    const NetcdfDimension &dim = schema.dimensions[static_cast<std::size_t>(timeDimension)];
    if (dim.length == 0)
        return refuse("its time dimension '" + dim.name + "' holds no timesteps.");
    timesteps = static_cast<int>(std::min<std::size_t>(dim.length, 1000000));
    timeReadable.assign(static_cast<std::size_t>(timesteps), true);
    const int c = roles.timeCoordinate;
    std::string error;
    // The times serve for labels and for spotting lost records. If there is no usable coordinate
    // they are cleared and the timesteps remain available, only without a label.
    if (c >= 0 && schema.variables[static_cast<std::size_t>(c)].isNumeric()
        && file.readValues(c, {0}, {static_cast<std::size_t>(timesteps)}, times, error)) {
        const NetcdfVariable &coordinate = schema.variables[static_cast<std::size_t>(c)];
        timeUnits = coordinate.text("units");
        timeDecoder = CfTime(timeUnits, coordinate.text("calendar"));
        if (CfTime::isTimeUnits(timeUnits) && !timeDecoder.isValid())
            std::cout << "- Time of '" << coordinate.name << "' cannot be decoded (" << timeDecoder.error()
                      << "): its plain values are shown." << std::endl;
        double fill = 0.0;
        // The fill value the file declares wins; the default of the type is consulted only when
        // there is none.
        const bool hasFill = coordinate.number("_FillValue", fill) || defaultFill(coordinate.type, fill);
        // A time that does not follow on from the ones before (a fill value,
        // or the zeros a truncated file reads in place of its lost records)
        // marks its timestep unreadable.
        double last = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < timesteps; ++k) {
            const double t = times[static_cast<std::size_t>(k)];
            // For times 0, 6, 12, 0, 0 the last two are not above 12 and are marked. last moves on
            // only with accepted times, so in 0, fill, 12 a single fill value costs its own
            // timestep and not those after it. A repeated time is marked as well.
            if (!std::isfinite(t) || (hasFill && t == fill) || !(t > last)) {
                timeReadable[static_cast<std::size_t>(k)] = false;
                continue;
            }
            last = t;
        }
    } else {
        times.clear();
    }
    std::cout << "- Time: '" << dim.name << "', " << timesteps << " timesteps." << std::endl;
    return true;
}

bool NetcdfReader::chooseLevel()
{
    std::vector<std::string> fixed;
    for (int d : roles.fixed)
        fixed.push_back(schema.dimensions[static_cast<std::size_t>(d)].name);
    // Fixed dimensions are read at index 0, so that index has to exist.
    for (int d : roles.fixed) {
        if (schema.dimensions[static_cast<std::size_t>(d)].length == 0)
            return refuse("dimension '" + schema.dimensions[static_cast<std::size_t>(d)].name
                          + "' of the velocity is empty.");
    }
    levelDimension = roles.level;
    if (levelDimension >= 0 && schema.dimensions[static_cast<std::size_t>(levelDimension)].length == 0)
        return refuse("dimension '" + schema.dimensions[static_cast<std::size_t>(levelDimension)].name
                      + "' of the velocity is empty.");
    if (levelDimension >= 0)
        levels = static_cast<int>(std::min<std::size_t>(schema.dimensions[static_cast<std::size_t>(levelDimension)].length,
                                                        1000000));
    if (levelDimension < 0) {
        // Level 0 is let through without a level dimension, as it asks for nothing beyond what is
        // shown anyway; another number would be ignored silently, so it is refused.
        if (options.level != 0)
            return refuse("it has no level dimension for --level " + std::to_string(options.level) + ".");
        return true;
    }
    const NetcdfDimension &dim = schema.dimensions[static_cast<std::size_t>(levelDimension)];
    if (options.level < 0 || options.level >= levels)
        return refuse("level " + std::to_string(options.level) + " is not one of '" + dim.name + "' (0 to "
                      + std::to_string(levels - 1) + ").");
    level = options.level;
    const int c = roles.levelCoordinate;
    std::string error;
    // Level values only feed the label. If they cannot be read the file is still accepted, and
    // levelLabel falls back to the plain index.
    if (c >= 0 && schema.variables[static_cast<std::size_t>(c)].isNumeric()
        && file.readValues(c, {0}, {static_cast<std::size_t>(levels)}, levelValues, error))
        levelUnits = schema.variables[static_cast<std::size_t>(c)].text("units");
    else
        levelValues.clear();
    std::cout << "- Level: index " << level << " of '" << dim.name << "' (0 to " << levels - 1 << ")";
    const std::string label = levelLabel(level);
    if (!label.empty())
        std::cout << ", " << label;
    std::cout << "; choose another with --level K." << std::endl;
    if (!fixed.empty())
        std::cout << "- Further dimensions shown at index 0: " << joined(fixed) << "." << std::endl;
    return true;
}

std::string NetcdfReader::levelLabel(int index) const
{
    // Outside the range the label is empty; inside it, the index stands in when no value was read,
    // and otherwise the value is followed by its units if there are any, as in "500 hPa".
    if (index < 0 || index >= levels)
        return std::string();
    if (static_cast<std::size_t>(index) >= levelValues.size())
        return std::to_string(index);
    const std::string number = formatNumber(levelValues[static_cast<std::size_t>(index)]);
    return levelUnits.empty() ? number : number + " " + levelUnits;
}

bool NetcdfReader::fitsGrid(const NetcdfVariable &variable) const
{
    if (mesh)
        return mesh->fits(schema, variable, timeDimension, levelDimension);
    if (!variable.isNumeric())
        return false;
    bool hasX = false;
    bool hasY = false;
    // A variable need not have every dimension of the shaping field: a surface field on time, y
    // and x fits beside one that also has levels, and is shown unchanged at each level. A further
    // dimension longer than one, such as four soil layers, rules it out because nothing says which
    // entry to read.
    for (int d : variable.dimensions) {
        if (d == xDimension)
            hasX = true;
        else if (d == yDimension)
            hasY = true;
        else if (d != timeDimension && d != levelDimension
                 && std::find(roles.fixed.begin(), roles.fixed.end(), d) == roles.fixed.end()
                 && schema.dimensions[static_cast<std::size_t>(d)].length != 1)
            return false;
    }
    return hasX && hasY;
}

NetcdfReader::Channel NetcdfReader::describeChannel(int index) const
{
    const NetcdfVariable &variable = schema.variables[static_cast<std::size_t>(index)];
    Channel channel;
    channel.variable = index;
    channel.name = variable.name;
    channel.units = variable.text("units");
    variable.number("scale_factor", channel.scale);
    variable.number("add_offset", channel.offset);
    // Without a declared fill value the default of the type applies, so values never written still
    // come out as missing. For bytes both calls return false and no value is treated as fill.
    channel.hasFill = variable.number("_FillValue", channel.fill) || defaultFill(variable.type, channel.fill);
    if (const NetcdfAttribute *missing = variable.attribute("missing_value"))
        channel.missing = missing->numbers;
    if (const NetcdfAttribute *range = variable.attribute("valid_range")) {
        if (range->numbers.size() >= 2) {
            channel.validMin = range->numbers[0];
            channel.validMax = range->numbers[1];
            channel.hasValidMin = channel.hasValidMax = true;
        }
    }
    // A separate valid_min or valid_max replaces the matching end of valid_range. The call has to
    // stand left of the ||: the other way round, a limit already set by valid_range would keep the
    // attribute from being read.
    channel.hasValidMin = variable.number("valid_min", channel.validMin) || channel.hasValidMin;
    channel.hasValidMax = variable.number("valid_max", channel.validMax) || channel.hasValidMax;
    if (lower(variable.text("_Unsigned")) == "true") {
        // Stored signed, meant unsigned: the library reads 255 as -1, and so
        // the attributes, which are of the variable's type.
        const int bits = variable.type == NC_BYTE ? 8 : variable.type == NC_SHORT ? 16 : variable.type == NC_INT ? 32 : 0;
        // For a byte the range is 256, so a stored -1 means 255 while 100 stays 100. unpack adds
        // the same amount to negative values, and the markers and limits must be shifted alike or
        // they would no longer match. This is why it comes after all of them are read; a type of
        // other width gets 0, which turns the shift off.
        channel.unsignedRange = bits > 0 ? std::ldexp(1.0, bits) : 0.0;
        const auto asUnsigned = [&channel](double &value) {
            if (value < 0.0)
                value += channel.unsignedRange;
        };
        if (channel.unsignedRange > 0.0) {
            asUnsigned(channel.fill);
            asUnsigned(channel.validMin);
            asUnsigned(channel.validMax);
            for (double &m : channel.missing)
                asUnsigned(m);
        }
    }
    return channel;
}

bool NetcdfReader::nodeLongitudesLatitudes(std::vector<float> &longitudes, std::vector<float> &latitudes) const
{
    // False means that no positions are held, and both arguments are left untouched.
    if (nodeLongitudes.empty())
        return false;
    longitudes = nodeLongitudes;
    latitudes = nodeLatitudes;
    return true;
}

std::string NetcdfReader::channelName(int channel) const
{
    return channel >= 0 && channel < channelCount() ? channels[static_cast<std::size_t>(channel)].name : std::string();
}

std::string NetcdfReader::channelUnits(int channel) const
{
    return channel >= 0 && channel < channelCount() ? channels[static_cast<std::size_t>(channel)].units : std::string();
}

bool NetcdfReader::readTimestep(int timestep, std::vector<std::vector<float>> &values) const
{
    std::vector<int> all(channels.size());
    for (std::size_t k = 0; k < channels.size(); ++k)
        all[k] = static_cast<int>(k);
    return readChannels(timestep, all, values);
}

// Entry k of targets receives channel k and must have room for nodeCount() floats.
bool NetcdfReader::readTimestepInto(int timestep, float *const *targets) const
{
    std::vector<int> all(channels.size());
    for (std::size_t k = 0; k < channels.size(); ++k)
        all[k] = static_cast<int>(k);
    return readChannelsInto(timestep, all, targets);
}

// targets runs parallel to wanted: targets[i] takes channel wanted[i], so the caller can ask for a
// few channels in any order. After a false some targets may already have been written, and none of
// them should be used.
bool NetcdfReader::readChannelsInto(int timestep, const std::vector<int> &wanted, float *const *targets) const
{
    if (timestep < 0 || timestep >= timesteps || channels.empty()
        || (!timeReadable.empty() && !timeReadable[static_cast<std::size_t>(timestep)]))
        return false;
    if (mesh)
        return readMeshChannels(timestep, wanted, targets);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i] < 0 || wanted[i] >= channelCount()
            || !readChannel(channels[static_cast<std::size_t>(wanted[i])], timestep, targets[i]))
            return false;
    }
    return true;
}

bool NetcdfReader::readChannel(const Channel &channel, int timestep, float *values) const
{
    const std::size_t nodes = nodeCount();
    // A channel without a variable, such as z, is filled with zeros and needs no access to the
    // file.
    if (channel.variable < 0) {
        std::fill(values, values + nodes, 0.0f);
        return true;
    }
    const NetcdfVariable &variable = schema.variables[static_cast<std::size_t>(channel.variable)];
    const std::size_t rank = variable.dimensions.size();
    std::vector<std::size_t> start(rank, 0);
    std::vector<std::size_t> count(rank, 1);
    // Strides of x and y within the slab, which holds the variable's
    // dimensions in its own order with every other one of length 1.
    std::size_t xStride = 0;
    std::size_t yStride = 0;
    std::size_t xPosition = rank;
    std::size_t yPosition = rank;
    // Start 0 and count 1 are right for dimensions not handled here, the fixed ones and those of
    // length one. A variable that lacks time or level simply has no position to set, so it gives
    // the same slab for each timestep or level.
    for (std::size_t p = 0; p < rank; ++p) {
        const int d = variable.dimensions[p];
        if (d == xDimension) {
            count[p] = nx;
            xPosition = p;
        } else if (d == yDimension) {
            count[p] = ny;
            yPosition = p;
        } else if (d == timeDimension) {
            start[p] = static_cast<std::size_t>(timestep);
        } else if (d == levelDimension) {
            start[p] = static_cast<std::size_t>(level);
        }
    }
    // The dimension that comes last in the file varies fastest. With nx 4 and ny 3, node i 2, j 1
    // lies at 2 + 1 * 4 = 6 when y comes before x, and at 2 * 3 + 1 = 7 when x comes first.
    if (xPosition < yPosition) {
        xStride = ny;
        yStride = 1;
    } else {
        xStride = 1;
        yStride = nx;
    }
    // Float variables are read as they are stored, everything else as doubles.
    return variable.type == NC_FLOAT
        ? readUnpacked<float>(channel, start, count, xStride, yStride, values)
        : readUnpacked<double>(channel, start, count, xStride, yStride, values);
}

template <typename Packed>
bool NetcdfReader::readUnpacked(const Channel &channel, const std::vector<std::size_t> &start,
                                const std::vector<std::size_t> &count, std::size_t xStride, std::size_t yStride,
                                float *values) const
{
    // One slab buffer per thread, kept between reads: a fresh one for every
    // channel of every timestep cost more in page faults than the library's
    // read itself.
    thread_local std::vector<Packed> slab;
    // Swapping with an empty vector gives the memory back, which clearing would not do. A thread
    // that last read 4 million nodes lets go of its buffer when it turns to a grid of 1 million,
    // while buffers up to twice the present size are reused.
    if (slab.capacity() > 2 * nodeCount())
        std::vector<Packed>().swap(slab);   // not kept much larger than the grid at hand needs
    std::string error;
    // unpack indexes the slab for all nx * ny nodes without checking, so a read of any other size
    // has to fail here.
    if (!file.readValues(channel.variable, start, count, slab, error) || slab.size() != nodeCount())
        return false;
    unpack(channel, slab.data(), xStride, yStride, values);
    return true;
}

template <typename Packed>
void NetcdfReader::unpack(const Channel &channel, const Packed *slab, std::size_t xStride, std::size_t yStride,
                          float *values) const
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t j = 0; j < ny; ++j) {
        // The axis was turned to rise, but the slab is still in file order. With 181 latitudes
        // stored from north to south, row 0 of the grid is row 180 of the file.
        const std::size_t fileJ = yReversed ? ny - 1 - j : j;
        float *row = values + j * nx;
        for (std::size_t i = 0; i < nx; ++i) {
            const std::size_t fileI = xReversed ? nx - 1 - i : i;
            // Compared and scaled in double, whatever the stored type.
            double packed = slab[fileI * xStride + fileJ * yStride];
            if (packed < 0.0 && channel.unsignedRange > 0.0)
                packed += channel.unsignedRange;
            // Fill, limits and missing values are given in packed units, so they are tested before
            // scaling. A stored NaN matches none of them but stays NaN through the arithmetic, and
            // so ends up missing as well.
            bool missing = (channel.hasFill && packed == channel.fill)
                        || (channel.hasValidMin && packed < channel.validMin)
                        || (channel.hasValidMax && packed > channel.validMax);
            for (double m : channel.missing)
                missing = missing || packed == m;
            // With scale 0.01 and offset 273.15 a packed 1500 becomes 288.15.
            row[i] = missing ? nan : static_cast<float>(packed * channel.scale + channel.offset);
        }
    }
}

std::string NetcdfReader::timestepName(int timestep) const
{
    return timestepName(path, timestep);
}

std::string NetcdfReader::timestepName(const std::string &path, int timestep)
{
    return path + " (timestep " + std::to_string(timestep) + ")";
}

std::string NetcdfReader::unreadableTimestepLine(int timestep) const
{
    return unreadableTimestepLine(path, timestep);
}

std::string NetcdfReader::unreadableTimestepLine(const std::string &path, int timestep)
{
    // Begins with the same words as the line refuse prints, so both kinds of failure look alike on
    // the console. The timestep is given as its index, counted from 0.
    return "+ Error reading NetCDF file:" + timestepName(path, timestep);
}

std::string NetcdfReader::timestepLabel(int timestep) const
{
    // times is empty when the coordinate was missing or could not be read, so this test covers
    // that case as well as an index out of range.
    if (timestep < 0 || static_cast<std::size_t>(timestep) >= times.size())
        return std::string();
    const double value = times[static_cast<std::size_t>(timestep)];
    // Units that are no time units, or that the decoder could not make sense of, give the plain
    // number with its units instead of a date.
    if (timeDecoder.isValid() && CfTime::isTimeUnits(timeUnits))
        return timeDecoder.text(value);
    return CfTime::plainText(value, timeUnits);
}

DimensionRoles NetcdfReader::meshRoles(int u) const
{
    const DimensionRoles gridded = DimensionRoles::of(schema, u);
    DimensionRoles onMesh;
    onMesh.x = mesh->xDimension();
    onMesh.y = mesh->yDimension();
    for (int own : schema.variables[static_cast<std::size_t>(u)].dimensions) {
        // Staggered dimensions are replaced by their mass dimension first; otherwise the
        // west_east_stag of a wind component would not be recognised as the mesh's x and would be
        // taken for a level.
        const int d = NetcdfMesh::massDimension(schema, own);
        const NetcdfDimension &dimension = schema.dimensions[static_cast<std::size_t>(d)];
        if (d == onMesh.x || d == onMesh.y || mesh->isMeshDimension(d))
            continue;
        // Time is tested before length one, so a file with a single timestep keeps its time
        // dimension. Of what is left, the first dimension longer than one becomes the level and
        // further ones are fixed at index 0: Time, bottom_top, south_north, west_east gives time
        // Time and level bottom_top.
        if (onMesh.time < 0 && (d == gridded.time || dimension.unlimited || lower(dimension.name) == "time")) {
            onMesh.time = d;
            onMesh.timeCoordinate = schema.coordinateVariable(d);
        } else if (dimension.length == 1) {
            continue;
        } else if (onMesh.level < 0) {
            onMesh.level = d;
            onMesh.levelCoordinate = schema.coordinateVariable(d);
        } else {
            onMesh.fixed.push_back(d);
        }
    }
    return onMesh;
}

std::size_t NetcdfReader::nodeCount() const
{
    // For a mesh this counts the texels of the raster, which is what the targets hold, and not the
    // nodes of the mesh or nx * ny.
    return mesh ? static_cast<std::size_t>(mesh->resampled().raster().texelCount()) : nx * ny;
}

bool NetcdfReader::findMesh(int u, int v)
{
    auto found = std::make_unique<NetcdfMesh>();
    std::string reason;
    switch (found->build(schema, file, u, v, options.gridPath, reason)) {
    case NetcdfMesh::Outcome::NotAMesh:
        return true;
    case NetcdfMesh::Outcome::Refused:
        return refuse(reason);
    case NetcdfMesh::Outcome::Built:
        break;
    }
    // The member is set only for a mesh that was built, because the rest of the reader chooses its
    // path by testing it.
    mesh = std::move(found);
    xDimension = mesh->xDimension();
    yDimension = mesh->yDimension();
    // An unstructured mesh has no y dimension, so ny becomes 1 and the schema is not indexed with
    // -1.
    nx = xDimension >= 0 ? schema.dimensions[static_cast<std::size_t>(xDimension)].length : 1;
    ny = yDimension >= 0 ? schema.dimensions[static_cast<std::size_t>(yDimension)].length : 1;
    geographic = mesh->isGeographic();
    return true;
}

float NetcdfReader::unpackValue(const Channel &channel, double packed)
{
    bool missing = (channel.hasFill && packed == channel.fill) || (channel.hasValidMin && packed < channel.validMin)
                || (channel.hasValidMax && packed > channel.validMax);
    for (double m : channel.missing)
        missing = missing || packed == m;
    return missing ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(packed * channel.scale + channel.offset);
}

bool NetcdfReader::readMeshChannel(const Channel &channel, int timestep, std::vector<float> &values) const
{
    // The values arrive on the mesh's own nodes or cells, already unpacked; bringing them onto the
    // raster is left to the caller.
    return mesh->readValues(file, schema, channel.variable, timeDimension, timestep, levelDimension, level,
                            [&channel](double packed) { return unpackValue(channel, packed); }, values);
}

// Gives one channel on the mesh itself, where readMeshChannels goes on to the raster. The channel
// number is not checked here; probeMesh does so before calling.
bool NetcdfReader::meshValues(int timestep, int channel, std::vector<float> &values) const
{
    const Channel &wanted = channels[static_cast<std::size_t>(channel)];
    if (wanted.variable < 0) {
        // One zero per node, matching the node location probeMesh assumes for a channel without a
        // variable.
        values.assign(static_cast<std::size_t>(mesh->resampled().mesh().nodeCount()), 0.0f);
        return true;
    }
    // Turning goes by channel number: only 0 and 1 are the velocity. The same variable listed
    // again among the scalars is returned as the file has it, relative to the grid.
    if (channel > 1 || !mesh->turnsVelocity())
        return readMeshChannel(wanted, timestep, values);
    // The velocity's components are turned together.
    std::vector<float> u, v;
    if (!readMeshChannel(channels[0], timestep, u) || !readMeshChannel(channels[1], timestep, v))
        return false;
    mesh->turnToEastNorth(u, v);
    values = channel == 0 ? std::move(u) : std::move(v);
    return true;
}

bool NetcdfReader::readMeshChannels(int timestep, const std::vector<int> &wanted, float *const *targets) const
{
    const ResampledMesh &resampled = mesh->resampled();
    const std::size_t texels = nodeCount();
    std::vector<float> values, u, v;
    // The pair is read and turned at the first component asked for and kept for the other, so
    // wanting both costs one read of each, in whichever order they are listed.
    bool turned = false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const int k = wanted[i];
        if (k < 0 || k >= channelCount())
            return false;
        const Channel &channel = channels[static_cast<std::size_t>(k)];
        if (channel.variable < 0) {
            std::fill(targets[i], targets[i] + texels, 0.0f);
            continue;
        }
        if (k < 2 && mesh->turnsVelocity()) {
            // The velocity's components are turned together.
            if (!turned) {
                if (!readMeshChannel(channels[0], timestep, u) || !readMeshChannel(channels[1], timestep, v))
                    return false;
                mesh->turnToEastNorth(u, v);
                turned = true;
            }
            resampled.gather((k == 0 ? u : v).data(), Mesh::ValueLocation::Nodes, targets[i]);
            continue;
        }
        const NetcdfVariable &variable = schema.variables[static_cast<std::size_t>(channel.variable)];
        const Mesh::ValueLocation location = mesh->location(variable);
        // gather is handed a bare pointer, so the number of values is compared with what the mesh
        // expects at this location before it is used.
        if (!readMeshChannel(channel, timestep, values)
            || values.size() != static_cast<std::size_t>(resampled.mesh().valueCount(location)))
            return false;
        resampled.gather(values.data(), location, targets[i]);
    }
    return true;
}

bool NetcdfReader::probeMesh(int timestep, double x, double y, const std::vector<int> &wanted,
                             std::vector<float> &values) const
{
    if (!mesh || timestep < 0 || timestep >= timesteps)
        return false;
    // The values of the probed timestep are kept in members although the method is const, so the
    // lock has to cover the whole lookup: another thread asking for a different timestep would
    // otherwise clear them while they are in use.
    std::lock_guard<std::mutex> lock(probing);
    // Only one timestep is held at a time; changing it drops the values of all channels, which
    // keeps the memory bounded and rules out mixing two timesteps.
    if (timestep != probedTimestep) {
        probedValues.clear();
        probedTimestep = timestep;
    }
    // NaN is what remains for a channel number out of range and for a point that lies outside the
    // mesh; neither makes the call fail.
    values.assign(wanted.size(), std::numeric_limits<float>::quiet_NaN());
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        const int k = wanted[w];
        if (k < 0 || k >= channelCount())
            continue;
        std::vector<float> &held = probedValues[k];
        // An empty entry means the channel has not been read at this timestep. It is filled on
        // first use, so moving the point about within a timestep needs no further reading.
        if (held.empty() && !meshValues(timestep, k, held))
            return false;
        const Channel &channel = channels[static_cast<std::size_t>(k)];
        const Mesh::ValueLocation location = channel.variable < 0
            ? Mesh::ValueLocation::Nodes
            : mesh->location(schema.variables[static_cast<std::size_t>(channel.variable)]);
        // Probed anew for each channel because its values may lie on nodes or on cells, and a
        // sample is good only for the location it was made for.
        const MeshSample sample = mesh->resampled().probe(x, y, location);
        if (sample.found() && held.size() == static_cast<std::size_t>(mesh->resampled().mesh().valueCount(location)))
            values[w] = sample.interpolate(held.data());
    }
    return true;
}
