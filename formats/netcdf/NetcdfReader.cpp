#include "formats/netcdf/NetcdfReader.h"

#include "dataset/Dataset.h"
#include "dataset/GridGeometry.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>

namespace {

// Larger slabs than this are refused rather than allocated: a header may
// declare any size.
const std::size_t maxNodes = static_cast<std::size_t>(GridGeometry::maxNodes);

std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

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
    return isOneOf(lower(units), {"degrees_east", "degree_east", "degree_e", "degrees_e", "degreee", "degreese"});
}

bool isLatitudeUnits(const std::string &units)
{
    return isOneOf(lower(units), {"degrees_north", "degree_north", "degree_n", "degrees_n", "degreen", "degreesn"});
}

// The CF default fill value of a type, which marks values never written.
bool defaultFill(int type, double &fill)
{
    switch (type) {
    case NC_SHORT: fill = NC_FILL_SHORT; return true;
    case NC_USHORT: fill = NC_FILL_USHORT; return true;
    case NC_INT: fill = NC_FILL_INT; return true;
    case NC_UINT: fill = NC_FILL_UINT; return true;
    case NC_FLOAT: fill = static_cast<double>(NC_FILL_FLOAT); return true;
    case NC_DOUBLE: fill = NC_FILL_DOUBLE; return true;
    default: return false;   // bytes have no default fill, as CF says
    }
}

std::string joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? std::string("none") : text;
}

std::string formatNumber(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Pairs of common variable names for (u, v), in the order they are tried.
const char *const commonPairs[][2] = {
    {"u", "v"}, {"U", "V"}, {"u10", "v10"}, {"U10", "V10"}, {"u100", "v100"}, {"uo", "vo"},
    {"uas", "vas"}, {"ugrd", "vgrd"}, {"UGRD", "VGRD"}, {"water_u", "water_v"}, {"ucur", "vcur"},
    {"uwnd", "vwnd"}, {"uwind", "vwind"}, {"u_wind", "v_wind"}, {"u_velocity", "v_velocity"},
    {"x_velocity", "y_velocity"}, {"velocity_x", "velocity_y"}, {"vx", "vy"}, {"ux", "uy"},
};

// The standard name of the v partner of a u standard name, or empty.
std::string northwardPartner(const std::string &standardName)
{
    if (standardName.compare(0, 9, "eastward_") == 0)
        return "northward_" + standardName.substr(9);
    const std::size_t east = standardName.find("_eastward_");
    if (east != std::string::npos)
        return standardName.substr(0, east) + "_northward_" + standardName.substr(east + 10);
    if (standardName.compare(0, 2, "x_") == 0)
        return "y_" + standardName.substr(2);
    const std::size_t x = standardName.find("_x_");
    if (x != std::string::npos)
        return standardName.substr(0, x) + "_y_" + standardName.substr(x + 3);
    return std::string();
}

} // namespace

NetcdfReader::NetcdfReader(const std::string &path, const DatasetOptions &options)
    : path(path),
      options(options)
{
}

bool NetcdfReader::looksLikeNetcdf(const std::string &path)
{
    // By its name too, so that a damaged file is refused as the NetCDF file it claims to be.
    const std::size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : lower(path.substr(dot + 1));
    if (isOneOf(extension, {"nc", "nc4", "cdf", "netcdf"}))
        return true;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char magic[8] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    if (got >= 4 && magic[0] == 'C' && magic[1] == 'D' && magic[2] == 'F'
        && (magic[3] == 1 || magic[3] == 2 || magic[3] == 5))
        return true;
    static const unsigned char hdf5[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    return got == 8 && std::memcmp(magic, hdf5, 8) == 0;
}

bool NetcdfReader::refuse(const std::string &path, const std::string &reason)
{
    std::cerr << "+ Error reading NetCDF file:" << path << ": " << reason << std::endl << std::endl;
    return false;
}

std::vector<std::string> NetcdfReader::velocityCandidates() const
{
    std::vector<std::string> names;
    for (const NetcdfVariable &v : schema.variables) {
        if (v.isNumeric() && v.dimensions.size() >= 2)
            names.push_back(v.name);
    }
    return names;
}

std::vector<std::string> NetcdfReader::velocityPairCandidates() const
{
    return velocityPairMissing ? velocityCandidates() : std::vector<std::string>();
}

bool NetcdfReader::open(GridGeometry &grid)
{
    std::vector<float> columns;
    std::vector<float> rows;
    return openAxes(columns, rows) && buildGrid(path, grid, columns, rows);
}

bool NetcdfReader::buildGrid(const std::string &path, GridGeometry &grid, const std::vector<float> &columns,
                             const std::vector<float> &rows)
{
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
    NetcdfClassicLayout layout;
    const bool laidOut = layout.read(path);
    if (layout.headerCut())
        return refuse("it ends within its header (the file is cut short).");
    int u = -1;
    int v = -1;
    if (!choosePair(u, v))
        return false;
    const NetcdfVariable &velocity = schema.variables[static_cast<std::size_t>(u)];
    if (!chooseAxes(velocity))
        return false;
    if (!readAxis(xDimension, geographic, columns, xReversed) || !readAxis(yDimension, false, rows, yReversed))
        return false;
    if (!chooseTime(velocity) || !chooseLevel(velocity))
        return false;

    channels.push_back(describeChannel(u));
    channels.push_back(describeChannel(v));
    Channel z;
    z.name = "Velocity z";
    channels.push_back(z);
    std::vector<std::string> scalars;
    std::vector<std::string> skipped;
    for (std::size_t k = 0; k < schema.variables.size(); ++k) {
        const NetcdfVariable &variable = schema.variables[k];
        const int index = static_cast<int>(k);
        if (index == u || index == v)
            continue;
        // A coordinate variable lies on its one dimension alone.
        if (variable.dimensions.size() == 1 && schema.coordinateVariable(variable.dimensions.front()) == index)
            continue;
        if (!fitsGrid(variable) || static_cast<int>(channels.size()) >= Dataset::slotCount - 1) {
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
    return true;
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
        const int leading = variable.dimensions.front();
        if (leading == timeDimension)
            cut = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(cut), whole));
        else if (leading == levelDimension ? static_cast<std::size_t>(level) >= whole
                                           : whole < schema.dimensions[static_cast<std::size_t>(leading)].length)
            cut = 0;
    }
    if (cut >= timesteps)
        return;
    if (timeReadable.empty())
        timeReadable.assign(static_cast<std::size_t>(timesteps), true);
    std::fill(timeReadable.begin() + cut, timeReadable.end(), false);
    std::cout << "- The file ends before the data of timestep " << cut << ": it is shorter than its header declares."
              << std::endl;
}

bool NetcdfReader::choosePair(int &u, int &v)
{
    u = v = -1;
    const int count = static_cast<int>(schema.variables.size());
    const auto sameShape = [this](int a, int b) {
        return schema.variables[static_cast<std::size_t>(a)].dimensions
            == schema.variables[static_cast<std::size_t>(b)].dimensions;
    };
    const auto usable = [this](int k) {
        const NetcdfVariable &var = schema.variables[static_cast<std::size_t>(k)];
        return var.isNumeric() && var.dimensions.size() >= 2;
    };
    if (!options.velocityU.empty() && options.velocityV.empty())
        return refuse("its velocity is two variables, named with --velocity U,V, not the one name '"
                      + options.velocityU + "'.");
    if (!options.velocityU.empty() || !options.velocityV.empty()) {
        u = schema.findVariable(options.velocityU);
        v = schema.findVariable(options.velocityV);
        if (u < 0 || v < 0 || !usable(u) || !usable(v))
            return refuse("it has no variables '" + options.velocityU + "' and '" + options.velocityV
                          + "' that can hold a velocity; candidates: " + joined(velocityCandidates()) + ".");
        if (!sameShape(u, v))
            return refuse("'" + options.velocityU + "' and '" + options.velocityV
                          + "' lie on different dimensions (a staggered grid), which is not supported yet.");
        std::cout << "- Velocity: " << options.velocityU << ", " << options.velocityV << " (chosen)." << std::endl;
        return true;
    }
    std::vector<std::pair<int, int>> pairs;
    std::string staggered;
    const auto consider = [&](int a, int b) {
        if (a < 0 || b < 0 || a == b || !usable(a) || !usable(b))
            return;
        if (!sameShape(a, b)) {
            if (staggered.empty())
                staggered = "'" + schema.variables[static_cast<std::size_t>(a)].name + "' and '"
                          + schema.variables[static_cast<std::size_t>(b)].name + "'";
            return;
        }
        for (const auto &pair : pairs) {
            if (pair.first == a || pair.second == b)
                return;
        }
        pairs.emplace_back(a, b);
    };
    for (int a = 0; a < count; ++a) {
        const std::string partner = northwardPartner(schema.variables[static_cast<std::size_t>(a)].text("standard_name"));
        if (partner.empty())
            continue;
        for (int b = 0; b < count; ++b) {
            if (schema.variables[static_cast<std::size_t>(b)].text("standard_name") == partner)
                consider(a, b);
        }
    }
    for (const auto &names : commonPairs)
        consider(schema.findVariable(names[0]), schema.findVariable(names[1]));
    if (pairs.empty()) {
        std::vector<std::string> all;
        for (const NetcdfVariable &var : schema.variables)
            all.push_back(var.name);
        if (!staggered.empty())
            return refuse("its velocity " + staggered
                          + " lies on different dimensions (a staggered grid), which is not supported yet.");
        velocityPairMissing = true;
        return refuse("no velocity pair found among its variables (" + joined(all)
                      + "); name one with --velocity U,V.");
    }
    u = pairs.front().first;
    v = pairs.front().second;
    std::cout << "- Velocity: " << schema.variables[static_cast<std::size_t>(u)].name << ", "
              << schema.variables[static_cast<std::size_t>(v)].name << "." << std::endl;
    if (pairs.size() > 1) {
        std::vector<std::string> others;
        for (std::size_t k = 1; k < pairs.size(); ++k)
            others.push_back(schema.variables[static_cast<std::size_t>(pairs[k].first)].name + ","
                             + schema.variables[static_cast<std::size_t>(pairs[k].second)].name);
        std::cout << "- Other velocity pairs (choose with --velocity U,V): " << joined(others) << "." << std::endl;
    }
    return true;
}

bool NetcdfReader::chooseAxes(const NetcdfVariable &velocity)
{
    int x = -1;
    int y = -1;
    for (int d : velocity.dimensions) {
        const int c = schema.coordinateVariable(d);
        if (c < 0)
            continue;
        const NetcdfVariable &coordinate = schema.variables[static_cast<std::size_t>(c)];
        const std::string units = coordinate.text("units");
        const std::string standard = coordinate.text("standard_name");
        const std::string axis = coordinate.text("axis");
        if (isLongitudeUnits(units) || isOneOf(standard, {"longitude", "grid_longitude", "projection_x_coordinate"})
            || axis == "X" || axis == "x")
            x = x < 0 ? d : x;
        else if (isLatitudeUnits(units) || isOneOf(standard, {"latitude", "grid_latitude", "projection_y_coordinate"})
                 || axis == "Y" || axis == "y")
            y = y < 0 ? d : y;
    }
    // Then by the names simulation output uses, before the order of the dimensions.
    for (int d : velocity.dimensions) {
        const std::string name = lower(schema.dimensions[static_cast<std::size_t>(d)].name);
        if (x < 0 && d != y && isOneOf(name, {"x", "lon", "longitude", "xc", "nx"}))
            x = d;
        else if (y < 0 && d != x && isOneOf(name, {"y", "lat", "latitude", "yc", "ny"}))
            y = d;
    }
    const std::size_t rank = velocity.dimensions.size();
    if (x < 0 && y < 0) {
        y = velocity.dimensions[rank - 2];
        x = velocity.dimensions[rank - 1];
    } else if (x < 0 || y < 0) {
        // One axis is known: the other is the remaining one of the last two.
        const int last = velocity.dimensions[rank - 1];
        const int before = velocity.dimensions[rank - 2];
        const int known = x >= 0 ? x : y;
        const int other = known == last ? before : last;
        if (other == known)
            return refuse("its x and y dimensions cannot be told apart.");
        (x < 0 ? x : y) = other;
    }
    if (x == y)
        return refuse("its x and y dimensions cannot be told apart.");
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
        if (geo && onGrid && (schema.coordinateVariable(x) < 0 || schema.coordinateVariable(y) < 0))
            return refuse("its grid is curvilinear (two-dimensional coordinate '" + variable.name
                          + "'), which is not supported yet.");
    }
    const auto isGeoAxis = [this](int d, bool longitude) {
        const int c = schema.coordinateVariable(d);
        if (c < 0)
            return false;
        const NetcdfVariable &coordinate = schema.variables[static_cast<std::size_t>(c)];
        const std::string units = coordinate.text("units");
        const std::string standard = coordinate.text("standard_name");
        return longitude ? isLongitudeUnits(units) || (standard == "longitude" && lower(units).find("degree") == 0)
                         : isLatitudeUnits(units) || (standard == "latitude" && lower(units).find("degree") == 0);
    };
    geographic = isGeoAxis(x, true) && isGeoAxis(y, false);
    return true;
}

bool NetcdfReader::readAxis(int dimension, bool longitude, std::vector<float> &axis, bool &reversed)
{
    const NetcdfDimension &dim = schema.dimensions[static_cast<std::size_t>(dimension)];
    reversed = false;
    if (dim.length < 2)
        return refuse("dimension '" + dim.name + "' has " + std::to_string(dim.length)
                      + " nodes; an axis needs at least two.");
    if (dim.length > maxNodes)
        return refuse("dimension '" + dim.name + "' declares " + std::to_string(dim.length)
                      + " nodes, more than a grid may have.");
    const int c = schema.coordinateVariable(dimension);
    const int sameName = schema.findVariable(dim.name);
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
        double scale = 1.0;
        double offset = 0.0;
        coordinate.number("scale_factor", scale);
        coordinate.number("add_offset", offset);
        for (double &value : values)
            value = value * scale + offset;
    }
    const std::string name = c >= 0 ? schema.variables[static_cast<std::size_t>(c)].name : dim.name;
    for (double value : values) {
        if (!std::isfinite(value))
            return refuse("coordinate variable '" + name + "' holds a value that is not a finite number.");
    }
    if (longitude) {
        // Longitudes that jump by a turn across the antimeridian run on
        // in the direction they were going.
        double shift = 0.0;
        double before = values.front();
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
    if (values.front() > values.back()) {
        std::reverse(values.begin(), values.end());
        reversed = true;
    }
    axis.resize(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        axis[k] = static_cast<float>(values[k]);
        if (!std::isfinite(axis[k]) || (k > 0 && !(axis[k] > axis[k - 1])))
            return refuse("coordinate variable '" + name + "' is not strictly monotonic.");
    }
    return true;
}

bool NetcdfReader::chooseTime(const NetcdfVariable &velocity)
{
    timesteps = 1;
    for (int d : velocity.dimensions) {
        if (d == xDimension || d == yDimension)
            continue;
        const NetcdfDimension &dim = schema.dimensions[static_cast<std::size_t>(d)];
        const int c = schema.coordinateVariable(d);
        bool isTime = dim.unlimited;
        if (c >= 0) {
            const NetcdfVariable &coordinate = schema.variables[static_cast<std::size_t>(c)];
            isTime = isTime || coordinate.text("units").find(" since ") != std::string::npos
                  || coordinate.text("axis") == "T" || coordinate.text("standard_name") == "time"
                  || (lower(dim.name) == "time" && coordinate.isNumeric());
        } else {
            isTime = isTime || lower(dim.name) == "time";
        }
        if (!isTime)
            continue;
        timeDimension = d;
        break;
    }
    if (timeDimension < 0)
        return true;
    const NetcdfDimension &dim = schema.dimensions[static_cast<std::size_t>(timeDimension)];
    if (dim.length == 0)
        return refuse("its time dimension '" + dim.name + "' holds no timesteps.");
    timesteps = static_cast<int>(std::min<std::size_t>(dim.length, 1000000));
    timeReadable.assign(static_cast<std::size_t>(timesteps), true);
    const int c = schema.coordinateVariable(timeDimension);
    std::string error;
    if (c >= 0 && schema.variables[static_cast<std::size_t>(c)].isNumeric()
        && file.readValues(c, {0}, {static_cast<std::size_t>(timesteps)}, times, error)) {
        const NetcdfVariable &coordinate = schema.variables[static_cast<std::size_t>(c)];
        timeUnits = coordinate.text("units");
        timeDecoder = CfTime(timeUnits, coordinate.text("calendar"));
        if (CfTime::isTimeUnits(timeUnits) && !timeDecoder.isValid())
            std::cout << "- Time of '" << coordinate.name << "' cannot be decoded (" << timeDecoder.error()
                      << "): its plain values are shown." << std::endl;
        double fill = 0.0;
        const bool hasFill = coordinate.number("_FillValue", fill) || defaultFill(coordinate.type, fill);
        // A time that does not follow on from the ones before (a fill value,
        // or the zeros a truncated file reads in place of its lost records)
        // marks its timestep unreadable.
        double last = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < timesteps; ++k) {
            const double t = times[static_cast<std::size_t>(k)];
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

bool NetcdfReader::chooseLevel(const NetcdfVariable &velocity)
{
    std::vector<std::string> fixed;
    for (int d : velocity.dimensions) {
        if (d == xDimension || d == yDimension || d == timeDimension)
            continue;
        const NetcdfDimension &dim = schema.dimensions[static_cast<std::size_t>(d)];
        if (dim.length == 0)
            return refuse("dimension '" + dim.name + "' of the velocity is empty.");
        if (levelDimension >= 0) {
            fixed.push_back(dim.name);
            continue;
        }
        levelDimension = d;
        levels = static_cast<int>(std::min<std::size_t>(dim.length, 1000000));
    }
    if (levelDimension < 0) {
        if (options.level != 0)
            return refuse("it has no level dimension for --level " + std::to_string(options.level) + ".");
        return true;
    }
    const NetcdfDimension &dim = schema.dimensions[static_cast<std::size_t>(levelDimension)];
    if (options.level < 0 || options.level >= levels)
        return refuse("level " + std::to_string(options.level) + " is not one of '" + dim.name + "' (0 to "
                      + std::to_string(levels - 1) + ").");
    level = options.level;
    const int c = schema.coordinateVariable(levelDimension);
    std::string error;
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
    if (index < 0 || index >= levels)
        return std::string();
    if (static_cast<std::size_t>(index) >= levelValues.size())
        return std::to_string(index);
    const std::string number = formatNumber(levelValues[static_cast<std::size_t>(index)]);
    return levelUnits.empty() ? number : number + " " + levelUnits;
}

bool NetcdfReader::fitsGrid(const NetcdfVariable &variable) const
{
    if (!variable.isNumeric())
        return false;
    bool hasX = false;
    bool hasY = false;
    for (int d : variable.dimensions) {
        if (d == xDimension)
            hasX = true;
        else if (d == yDimension)
            hasY = true;
        else if (d != timeDimension && d != levelDimension)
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
    channel.hasValidMin = variable.number("valid_min", channel.validMin) || channel.hasValidMin;
    channel.hasValidMax = variable.number("valid_max", channel.validMax) || channel.hasValidMax;
    return channel;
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
    // The buffers values holds are filled again rather than made afresh:
    // fresh ones cost a page fault every few kilobytes.
    values.resize(channels.size());
    std::vector<float *> targets;
    for (std::vector<float> &channel : values) {
        channel.resize(nodeCount());
        targets.push_back(channel.data());
    }
    if (!readTimestepInto(timestep, targets.data())) {
        values.clear();
        return false;
    }
    return true;
}

bool NetcdfReader::readTimestepInto(int timestep, float *const *targets) const
{
    if (timestep < 0 || timestep >= timesteps || channels.empty()
        || (!timeReadable.empty() && !timeReadable[static_cast<std::size_t>(timestep)]))
        return false;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        if (!readChannel(channels[k], timestep, targets[k]))
            return false;
    }
    return true;
}

bool NetcdfReader::readChannel(const Channel &channel, int timestep, float *values) const
{
    const std::size_t nodes = nodeCount();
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
    if (slab.capacity() > 2 * nodeCount())
        std::vector<Packed>().swap(slab);   // not kept much larger than the grid at hand needs
    std::string error;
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
        const std::size_t fileJ = yReversed ? ny - 1 - j : j;
        float *row = values + j * nx;
        for (std::size_t i = 0; i < nx; ++i) {
            const std::size_t fileI = xReversed ? nx - 1 - i : i;
            // Compared and scaled in double, whatever the stored type.
            const double packed = slab[fileI * xStride + fileJ * yStride];
            bool missing = (channel.hasFill && packed == channel.fill)
                        || (channel.hasValidMin && packed < channel.validMin)
                        || (channel.hasValidMax && packed > channel.validMax);
            for (double m : channel.missing)
                missing = missing || packed == m;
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
    return "+ Error reading NetCDF file:" + timestepName(path, timestep);
}

std::string NetcdfReader::timestepLabel(int timestep) const
{
    if (timestep < 0 || static_cast<std::size_t>(timestep) >= times.size())
        return std::string();
    const double value = times[static_cast<std::size_t>(timestep)];
    if (timeDecoder.isValid() && CfTime::isTimeUnits(timeUnits))
        return timeDecoder.text(value);
    return CfTime::plainText(value, timeUnits);
}
